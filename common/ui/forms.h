#pragma once

#include <QPointer>
#include <QWidget>

// Window placement and unloading for the windows of the common library and the programs.

// Places the window on its screen the way all our windows open: horizontally centred and, when
// the free vertical space allows, 270 twips above the vertical centre (twips: 15 to a logical
// pixel). Mode 0 sets both positions; any other mode only the left one.
void LIB_CenterForm(QWidget *form, qint16 mode = 0);

// Closes the window through its own close handling; once it has closed it is deleted and the
// caller's pointer cleared. A window that refuses to close stays, and so does the pointer.
void LIB_UnloadForm(QPointer<QWidget> &form);
