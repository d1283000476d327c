// Stands in for the system information tool: leaves "<its own path>.ran" behind to show it ran.
#include <windows.h>

#include <cstdio>

int main() {
    char path[MAX_PATH + 8] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return 1;
    }
    std::snprintf(path + length, 8, ".ran");
    std::FILE* mark = std::fopen(path, "w");
    if (!mark) {
        return 1;
    }
    std::fputs("ran\n", mark);
    std::fclose(mark);
    return 0;
}
