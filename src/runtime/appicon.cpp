// The application icon, drawn at 16×16 and 32×32 in 16 colours.
#include "appicon.h"

namespace corvessa {

QIcon ApplicationIcon() {
    QIcon icon;
    icon.addFile(QStringLiteral(":/corvessa/tractor16.xpm"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/corvessa/tractor32.xpm"), QSize(32, 32));
    return icon;
}

}  // namespace corvessa
