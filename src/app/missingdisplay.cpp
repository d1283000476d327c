// What the program says where it finds no display.
#include "missingdisplay.h"

#include <cstdio>
#include <cstdlib>

namespace corvessa {

MissingDisplayReport::MissingDisplayReport() {
    previous_ = qInstallMessageHandler(&MissingDisplayReport::Handle);
}

MissingDisplayReport::~MissingDisplayReport() {
    end();
}

void MissingDisplayReport::end() {
    if (ended_) {
        return;
    }
    ended_ = true;
    qInstallMessageHandler(previous_);
    for (const HeldMessage& message : std::as_const(held_)) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        if (previous_) {
            previous_(message.type, context, message.text);
        } else {
            qt_message_output(message.type, context, message.text);
        }
    }
    held_.clear();
}

void MissingDisplayReport::Handle(QtMsgType type, const QMessageLogContext& context,
                                  const QString& message) {
    if (type != QtFatalMsg) {
        held_.append({type, QByteArray(context.category), message});
        return;
    }
    // Constructing the QApplication ends only this way: no platform plugin could open a display.
    const bool unset =
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    std::fputs(unset ? "corvessa: nessun display grafico trovato (le variabili DISPLAY e "
                       "WAYLAND_DISPLAY non sono impostate)\n"
                     : "corvessa: nessun display grafico trovato (non è stato possibile aprire "
                       "quello indicato da DISPLAY o WAYLAND_DISPLAY)\n",
               stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace corvessa
