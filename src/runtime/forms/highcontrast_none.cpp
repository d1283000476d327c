// Where there is no system-wide high contrast flag, a high-contrast scheme is only a palette.
namespace corvessa {

bool PlatformHighContrastOn() {
    return false;
}

}  // namespace corvessa
