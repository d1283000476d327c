// What a UI Automation client, as NVDA or Narrator is one, reads of the program's windows, and the
// keys and clicks a user gives it: a console program that the screen reader test
// (uia_hears.py) drives line by line. Each command's answer ends with a line ".".
//
//   wait TITLE       whether a top-level window of that name appears within 20 s ("ok", "none")
//   tree TITLE       the window's elements, one a line, indented by depth
//   focus            the element with the keyboard focus in the foreground window
//   focuses          the focus changes reported since the last time asked, one a line
//   keys KEY ...     presses keys as a keyboard does: "tab", "alt+c", "shift+tab", "text:1600"
//   click TITLE ID   clicks the middle of the element of the window whose automation id ends
//                    in ID, as a mouse does
//   quit
//
// While it runs it listens for focus changes, as a screen reader does; Qt raises UI Automation
// events only while a client listens.
#include <windows.h>

#include <initguid.h>
#include <ole2.h>
#include <uiautomation.h>

#include <cctype>
#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text, int length = -1) {
    if (!text) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string result(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, result.data(), size, nullptr, nullptr);
    if (length < 0 && !result.empty()) {
        result.pop_back();
    }
    return result;
}

std::wstring Wide(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring result(size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), result.data(), size);
    return result;
}

// A BSTR that frees itself.
struct Text {
    BSTR value = nullptr;
    ~Text() { SysFreeString(value); }
    std::string utf8() const { return Utf8(value, int(SysStringLen(value))); }
};

// A COM pointer that releases itself.
template <typename T>
struct Ref {
    T* p = nullptr;
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& other) noexcept : p(other.p) { other.p = nullptr; }
    Ref& operator=(Ref&& other) noexcept {
        std::swap(p, other.p);
        return *this;
    }
    ~Ref() {
        if (p) {
            p->Release();
        }
    }
    T* operator->() const { return p; }
    T** out() { return &p; }
    explicit operator bool() const { return p != nullptr; }
};

const std::map<CONTROLTYPEID, const char*> kControlTypes = {
    {UIA_ButtonControlTypeId, "Button"},
    {UIA_CheckBoxControlTypeId, "CheckBox"},
    {UIA_CustomControlTypeId, "Custom"},
    {UIA_EditControlTypeId, "Edit"},
    {UIA_GroupControlTypeId, "Group"},
    {UIA_ImageControlTypeId, "Image"},
    {UIA_MenuBarControlTypeId, "MenuBar"},
    {UIA_MenuControlTypeId, "Menu"},
    {UIA_MenuItemControlTypeId, "MenuItem"},
    {UIA_PaneControlTypeId, "Pane"},
    {UIA_RadioButtonControlTypeId, "RadioButton"},
    {UIA_SeparatorControlTypeId, "Separator"},
    {UIA_TextControlTypeId, "Text"},
    {UIA_TitleBarControlTypeId, "TitleBar"},
    {UIA_WindowControlTypeId, "Window"},
    {UIA_DocumentControlTypeId, "Document"},
};

IUIAutomation* automation = nullptr;
std::mutex eventsLock;
std::vector<std::string> focusChanges;

std::string StringProperty(IUIAutomationElement* element, PROPERTYID property) {
    VARIANT value;
    VariantInit(&value);
    std::string result;
    if (SUCCEEDED(element->GetCurrentPropertyValueEx(property, TRUE, &value)) &&
        value.vt == VT_BSTR) {
        result = Utf8(value.bstrVal, int(SysStringLen(value.bstrVal)));
    }
    VariantClear(&value);
    return result;
}

bool BoolProperty(IUIAutomationElement* element, PROPERTYID property) {
    VARIANT value;
    VariantInit(&value);
    bool result = false;
    if (SUCCEEDED(element->GetCurrentPropertyValueEx(property, TRUE, &value)) &&
        value.vt == VT_BOOL) {
        result = value.boolVal != VARIANT_FALSE;
    }
    VariantClear(&value);
    return result;
}

// The last part of an automation id: Qt joins the object names of the element and its parents.
std::string ShortId(const std::string& id) {
    const auto dot = id.rfind('.');
    return dot == std::string::npos ? id : id.substr(dot + 1);
}

// One line about `element`: its control type, name and what a screen reader reads besides.
std::string Describe(IUIAutomationElement* element) {
    std::ostringstream line;
    CONTROLTYPEID type = 0;
    element->get_CurrentControlType(&type);
    const auto known = kControlTypes.find(type);
    if (known != kControlTypes.end()) {
        line << known->second;
    } else {
        line << "ControlType" << type;
    }
    Text name;
    element->get_CurrentName(&name.value);
    line << " \"" << name.utf8() << "\"";
    const std::string id = ShortId(StringProperty(element, UIA_AutomationIdPropertyId));
    if (!id.empty()) {
        line << " id=" << id;
    }
    const std::string description = StringProperty(element, UIA_FullDescriptionPropertyId);
    if (!description.empty()) {
        line << " description=\"" << description << "\"";
    }
    if (type == UIA_EditControlTypeId && BoolProperty(element, UIA_ValueIsReadOnlyPropertyId)) {
        line << " readonly";
    }
    if (BoolProperty(element, UIA_IsDialogPropertyId)) {
        line << " dialog";
    }
    if (BoolProperty(element, UIA_HasKeyboardFocusPropertyId)) {
        line << " focused";
    }
    return line.str();
}

class FocusListener : public IUIAutomationFocusChangedEventHandler {
  public:
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IUnknown || riid == IID_IUIAutomationFocusChangedEventHandler) {
            *object = static_cast<IUIAutomationFocusChangedEventHandler*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE HandleFocusChangedEvent(IUIAutomationElement* sender) override {
        const std::string line = Describe(sender);
        std::lock_guard<std::mutex> lock(eventsLock);
        focusChanges.push_back(line);
        return S_OK;
    }
};

// The children of `element`, in order: every one, as a screen reader's review reaches them (wine
// has no tree walkers).
std::vector<Ref<IUIAutomationElement>> Children(IUIAutomationElement* element) {
    std::vector<Ref<IUIAutomationElement>> children;
    Ref<IUIAutomationCondition> every;
    Ref<IUIAutomationElementArray> found;
    if (FAILED(automation->CreateTrueCondition(every.out())) ||
        FAILED(element->FindAll(TreeScope_Children, every.p, found.out())) || !found) {
        return children;
    }
    int count = 0;
    found->get_Length(&count);
    for (int i = 0; i < count; ++i) {
        Ref<IUIAutomationElement> child;
        if (SUCCEEDED(found->GetElement(i, child.out())) && child) {
            children.push_back(std::move(child));
        }
    }
    return children;
}

// A top-level window by its title, from its window handle (wine lists no windows under the root).
Ref<IUIAutomationElement> TopLevelWindow(const std::string& title) {
    Ref<IUIAutomationElement> window;
    if (HWND handle = FindWindowW(nullptr, Wide(title).c_str())) {
        automation->ElementFromHandle(handle, window.out());
    }
    return window;
}

void PrintTree(IUIAutomationElement* element, int depth) {
    std::cout << std::string(2 * depth, ' ') << Describe(element) << '\n';
    for (const auto& child : Children(element)) {
        PrintTree(child.p, depth + 1);
    }
}

Ref<IUIAutomationElement> FindById(IUIAutomationElement* element, const std::string& id) {
    for (auto& child : Children(element)) {
        if (ShortId(StringProperty(child.p, UIA_AutomationIdPropertyId)) == id) {
            return std::move(child);
        }
        Ref<IUIAutomationElement> below = FindById(child.p, id);
        if (below) {
            return below;
        }
    }
    return {};
}

// The element at or below `element` that has the keyboard focus, the deepest one.
Ref<IUIAutomationElement> Focused(IUIAutomationElement* element) {
    for (auto& child : Children(element)) {
        if (Ref<IUIAutomationElement> below = Focused(child.p)) {
            return below;
        }
    }
    if (BoolProperty(element, UIA_HasKeyboardFocusPropertyId)) {
        element->AddRef();
        Ref<IUIAutomationElement> self;
        *self.out() = element;
        return self;
    }
    return {};
}

INPUT Key(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

const std::map<std::string, WORD> kKeys = {
    {"tab", VK_TAB},   {"return", VK_RETURN}, {"escape", VK_ESCAPE}, {"space", VK_SPACE},
    {"down", VK_DOWN}, {"up", VK_UP},         {"left", VK_LEFT},     {"right", VK_RIGHT},
    {"alt", VK_MENU},  {"shift", VK_SHIFT},   {"ctrl", VK_CONTROL},
};

// Presses one key with its modifiers ("alt+c", "shift+tab"), or types "text:..." character by
// character. False for a key it does not know.
bool Press(const std::string& pressed) {
    std::vector<INPUT> inputs;
    if (pressed.rfind("text:", 0) == 0) {
        for (const wchar_t character : Wide(pressed.substr(5))) {
            for (const bool up : {false, true}) {
                INPUT input{};
                input.type = INPUT_KEYBOARD;
                input.ki.wScan = character;
                input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
                inputs.push_back(input);
            }
        }
    } else {
        std::vector<WORD> keys;
        std::stringstream parts(pressed);
        std::string part;
        while (std::getline(parts, part, '+')) {
            const auto known = kKeys.find(part);
            if (known != kKeys.end()) {
                keys.push_back(known->second);
            } else if (part.size() == 1 && std::isalnum(static_cast<unsigned char>(part[0]))) {
                keys.push_back(WORD(std::toupper(static_cast<unsigned char>(part[0]))));
            } else {
                return false;
            }
        }
        for (const WORD key : keys) {
            inputs.push_back(Key(key, false));
        }
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
            inputs.push_back(Key(*key, true));
        }
    }
    // One input at a time, with a pause, as a hand types: the program takes each in turn.
    for (INPUT& input : inputs) {
        SendInput(1, &input, sizeof(INPUT));
        Sleep(30);
    }
    return true;
}

bool Click(IUIAutomationElement* element) {
    RECT bounds{};
    if (FAILED(element->get_CurrentBoundingRectangle(&bounds))) {
        return false;
    }
    const int x = (bounds.left + bounds.right) / 2;
    const int y = (bounds.top + bounds.bottom) / 2;
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    INPUT inputs[3]{};
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        input.mi.dx = LONG((x - left) * 65535.0 / (width - 1));
        input.mi.dy = LONG((y - top) * 65535.0 / (height - 1));
        input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    }
    inputs[0].mi.dwFlags |= MOUSEEVENTF_MOVE;
    inputs[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    inputs[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    for (INPUT& input : inputs) {
        SendInput(1, &input, sizeof(INPUT));
        Sleep(50);
    }
    return true;
}

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(CoCreateInstance(CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IUIAutomation, reinterpret_cast<void**>(&automation)))) {
        std::cout << "no UI Automation client here\n.\n" << std::flush;
        return 1;
    }
    FocusListener listener;
    automation->AddFocusChangedEventHandler(nullptr, &listener);

    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::istringstream words(line);
        std::string command;
        words >> command;
        std::string rest;
        std::getline(words >> std::ws, rest);
        if (command == "quit") {
            break;
        } else if (command == "wait") {
            bool found = false;
            for (int tries = 0; tries < 200 && !found; ++tries) {
                found = bool(TopLevelWindow(rest));
                if (!found) {
                    Sleep(100);
                }
            }
            std::cout << (found ? "ok" : "none") << '\n';
        } else if (command == "tree") {
            Ref<IUIAutomationElement> window = TopLevelWindow(rest);
            if (window) {
                PrintTree(window.p, 0);
            } else {
                std::cout << "no window \"" << rest << "\"\n";
            }
        } else if (command == "focus") {
            // Wine answers GetFocusedElement with its desktop: the focused element of the
            // foreground window, as its provider says.
            Ref<IUIAutomationElement> window;
            if (HWND foreground = GetForegroundWindow()) {
                automation->ElementFromHandle(foreground, window.out());
            }
            Ref<IUIAutomationElement> focused =
                window ? Focused(window.p) : Ref<IUIAutomationElement>();
            std::cout << (focused ? Describe(focused.p) : std::string("no focus")) << '\n';
        } else if (command == "focuses") {
            std::lock_guard<std::mutex> lock(eventsLock);
            for (const std::string& change : focusChanges) {
                std::cout << change << '\n';
            }
            focusChanges.clear();
        } else if (command == "keys") {
            std::istringstream keys(rest);
            std::string key;
            while (keys >> key) {
                if (!Press(key)) {
                    std::cout << "unknown key " << key << '\n';
                }
            }
        } else if (command == "click") {
            // The title is everything up to the last word, the id that word.
            const auto space = rest.rfind(' ');
            Ref<IUIAutomationElement> window =
                TopLevelWindow(space == std::string::npos ? rest : rest.substr(0, space));
            Ref<IUIAutomationElement> target;
            if (window && space != std::string::npos) {
                target = FindById(window.p, rest.substr(space + 1));
            }
            if (!target || !Click(target.p)) {
                std::cout << "nothing to click: " << rest << '\n';
            }
        } else if (!command.empty()) {
            std::cout << "unknown command " << command << '\n';
        }
        std::cout << ".\n" << std::flush;
    }
    automation->RemoveAllEventHandlers();
    automation->Release();
    CoUninitialize();
    return 0;
}
