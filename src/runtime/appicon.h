// The application icon, shared by every window: a red farm tractor with a light-blue cab.
#pragma once

#include <QIcon>

namespace corvessa {

QIcon ApplicationIcon();

}  // namespace corvessa
