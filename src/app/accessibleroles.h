#pragma once

// Gives the program's widgets the roles a screen reader expects where Qt's own guess is a
// plain "filler": every top-level window of the program a frame, the image area an image,
// the navigator bar a tool bar. Installed once by the application object.
void InstallAccessibleRoles();
