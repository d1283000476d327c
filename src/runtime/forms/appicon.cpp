// The application icon, drawn at 16×16 and 32×32 in 16 colours.
#include "appicon.h"

#include <QPixmap>

namespace corvessa {
namespace {

// The pictures are compiled in: reading them needs no image reader.
#include "resources/tractor16.xpm"
#include "resources/tractor32.xpm"

}  // namespace

const QIcon& ApplicationIcon() {
    static const QIcon icon = [] {
        QIcon built;
        built.addPixmap(QPixmap(tractor16_xpm));
        built.addPixmap(QPixmap(tractor32_xpm));
        return built;
    }();
    return icon;
}

}  // namespace corvessa
