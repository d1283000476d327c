// Where there is no X: nothing refuses.
#include "xserverrefusal.h"

namespace corvessa {

QString XServerRefusal(const QString&) {
    return {};
}

}  // namespace corvessa
