// Text: comparing, converting and splitting it, and saying what failed.
#include "internal.h"

#include <cwchar>
#include <cwctype>

namespace filework {

bool SameText(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool StartsWith(const std::wstring& text, const std::wstring& start) {
    return text.size() >= start.size() && SameText(text.substr(0, start.size()), start);
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                        nullptr, nullptr);
    return result;
}

namespace {

std::wstring Wide(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        size);
    return result;
}

}  // namespace

std::vector<std::wstring> Lines(const std::string& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(Wide(line));
        }
        start = end + 1;
    }
    return lines;
}

std::vector<std::pair<std::wstring, std::wstring>> Fields(const std::string& text) {
    std::vector<std::pair<std::wstring, std::wstring>> fields;
    for (const auto& line : Lines(text)) {
        const size_t equals = line.find(L'=');
        if (equals != std::wstring::npos && equals > 0) {
            fields.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        }
    }
    return fields;
}

namespace {

// Windows' own words for ERROR, in the user's language, with its number.
std::wstring WindowsReason(DWORD error) {
    wchar_t* text = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring reason = text != nullptr ? text : L"";
    LocalFree(text);
    while (!reason.empty() && std::wcschr(L" \r\n.", reason.back()) != nullptr) {
        reason.pop_back();
    }
    return (reason.empty() ? L"errore" : reason) + L" (" + std::to_wstring(error) + L")";
}

}  // namespace

std::wstring Failure(const std::wstring& path, const wchar_t* call, DWORD error) {
    return path + L": " + WindowsReason(error) + L" [" + call + L"]";
}

std::wstring Lower(std::wstring text) {
    for (auto& c : text) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    return text;
}

std::wstring JoinLines(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const auto& line : lines) {
        text += (text.empty() ? L"" : L"\r\n") + line;
    }
    return text;
}

}  // namespace filework
