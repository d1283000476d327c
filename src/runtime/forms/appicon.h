// The application icon, shared by every window: a red farm tractor with a light-blue cab.
#pragma once

#include <QIcon>

namespace corvessa {

// Built once and shared: a new icon per window would make the window system keep a copy of its
// pixmaps for every window ever opened.
const QIcon& ApplicationIcon();

}  // namespace corvessa
