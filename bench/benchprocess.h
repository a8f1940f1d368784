#pragma once

#include <QElapsedTimer>
#include <QStringList>

#include <vector>

// Figures of this process and of fresh processes of the same benchmark program.

[[nodiscard]] double Seconds(const QElapsedTimer& timer);

// What a fresh process of this program prints for the arguments, as numbers; exits when the
// process fails.
[[nodiscard]] std::vector<double> Measured(const QStringList& arguments);
