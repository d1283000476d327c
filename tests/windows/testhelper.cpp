// What the installer test asks of Windows itself, as a small program of its own:
//   testhelper.exe text TITLE_START   prints the texts of the visible top-level windows whose
//                                     title starts with TITLE_START and of their visible controls,
//                                     one per line (what a user sees on a setup's page or in a
//                                     message box); exits 1 where no such window is open
//   testhelper.exe hold FILE          opens FILE sharing nothing, as virus scanners and backup
//                                     tools do, writes FILE.held and keeps it open until ended
//   testhelper.exe run COMMAND_LINE   starts COMMAND_LINE exactly as written (quotes included) and
//                                     exits with its exit code
//   testhelper.exe short PATH         prints PATH's short (8.3) spelling
//   testhelper.exe link LNK TARGET ARGUMENTS
//                                     writes the shortcut LNK to TARGET with ARGUMENTS, as a user
//                                     makes one
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

const wchar_t* titleStart = L"";
bool found = false;

// In UTF-8, whatever the console's code page.
void PrintText(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    char utf8[4096] = {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    if (length > 1) {
        std::printf("%s\n", utf8);
    }
}

BOOL CALLBACK PrintControl(HWND control, LPARAM) {
    if (IsWindowVisible(control)) {
        PrintText(control);
    }
    return TRUE;
}

BOOL CALLBACK PrintWindow(HWND window, LPARAM) {
    wchar_t title[1024] = {};
    GetWindowTextW(window, title, 1024);
    if (IsWindowVisible(window) && std::wcsncmp(title, titleStart, std::wcslen(titleStart)) == 0) {
        found = true;
        PrintText(window);
        EnumChildWindows(window, PrintControl, 0);
    }
    return TRUE;
}

int Hold(const wchar_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 1;
    }
    const std::wstring mark = std::wstring(path) + L".held";
    HANDLE held = CreateFileW(mark.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(held);
    Sleep(INFINITE);
    return 0;
}

int Run(const wchar_t* commandLine) {
    std::wstring line = commandLine;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return 255;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 255;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
}

int WriteLink(const wchar_t* path, const wchar_t* target, const wchar_t* arguments) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    const bool ok =
        SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->SetPath(target)) && SUCCEEDED(link->SetArguments(arguments)) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Save(path, TRUE));
    if (file != nullptr) {
        file->Release();
    }
    if (link != nullptr) {
        link->Release();
    }
    CoUninitialize();
    return ok ? 0 : 1;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count < 3) {
        return 2;
    }
    const std::wstring command = arguments[1];
    if (command == L"link" && count == 5) {
        return WriteLink(arguments[2], arguments[3], arguments[4]);
    }
    if (count != 3) {
        return 2;
    }
    if (command == L"text") {
        titleStart = arguments[2];
        EnumWindows(PrintWindow, 0);
        return found ? 0 : 1;
    }
    if (command == L"hold") {
        return Hold(arguments[2]);
    }
    if (command == L"run") {
        return Run(arguments[2]);
    }
    if (command == L"short") {
        wchar_t path[MAX_PATH] = {};
        if (GetShortPathNameW(arguments[2], path, MAX_PATH) == 0) {
            return 1;
        }
        char utf8[4 * MAX_PATH] = {};
        WideCharToMultiByte(CP_UTF8, 0, path, -1, utf8, sizeof utf8, nullptr, nullptr);
        std::printf("%s\n", utf8);
        return 0;
    }
    return 2;
}
