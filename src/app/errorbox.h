#pragma once

#include <QString>

#include <exception>

// What happens to an exception that escaped a handler: the silent abort is dropped; anything
// else releases the mouse (a held, repeating button stops) and shows the modal error box with
// the period rule applied, titled with the application title. Focus returns afterwards.
void ShowErrorBox(std::exception_ptr error, const QString& title);
