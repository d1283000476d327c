// What corvessa.exe tells Windows about itself, read out of the built program as Windows reads it:
// its manifest (how it is started), its version block and its icon.
#include <QTest>
#include <QXmlStreamReader>

#include <windows.h>

using namespace Qt::StringLiterals;

namespace {

// The program the build made, as a Windows path (wine sees the Unix root as drive Z:).
QString ProgramPath() {
    QString path = qEnvironmentVariable("CORVESSA_EXE");
    if (path.startsWith(u'/')) {
        path.prepend(u"Z:"_s);
    }
    return path;
}

// The program's resources, loaded as data: nothing of it runs.
class Resources {
  public:
    Resources()
        : module_(LoadLibraryExW(reinterpret_cast<LPCWSTR>(ProgramPath().utf16()), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~Resources() {
        if (module_) {
            FreeLibrary(module_);
        }
    }
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    bool loaded() const { return module_ != nullptr; }

    QByteArray resource(LPCWSTR type, LPCWSTR name) const {
        HRSRC found = FindResourceW(module_, name, type);
        if (!found) {
            return {};
        }
        const auto* data = static_cast<const char*>(LockResource(LoadResource(module_, found)));
        return QByteArray(data, int(SizeofResource(module_, found)));
    }

  private:
    HMODULE module_;
};

// The manifest's settings, by element: its attributes, or its text as "text".
QMultiMap<QString, QMap<QString, QString>> ManifestElements(const QByteArray& manifest) {
    QMultiMap<QString, QMap<QString, QString>> elements;
    QXmlStreamReader xml(manifest);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QString name = xml.name().toString();
        QMap<QString, QString> values;
        for (const QXmlStreamAttribute& attribute : xml.attributes()) {
            values.insert(attribute.name().toString(), attribute.value().toString());
        }
        if (name == u"dpiAware"_s || name == u"dpiAwareness"_s) {
            values.insert(u"text"_s, xml.readElementText().trimmed());
        }
        elements.insert(name, values);
    }
    return elements;
}

QString VersionString(const QByteArray& block, const char* name) {
    void* value = nullptr;
    UINT length = 0;
    const QString path = u"\\StringFileInfo\\041004B0\\"_s + QLatin1StringView(name);
    if (!VerQueryValueW(block.constData(), reinterpret_cast<LPCWSTR>(path.utf16()), &value,
                        &length) ||
        length == 0) {
        return {};
    }
    return QString::fromWCharArray(static_cast<const wchar_t*>(value), int(length) - 1);
}

}  // namespace

class tst_Executable : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void manifest();
    void versionBlock();
    void icon();
};

void tst_Executable::manifest() {
    const Resources program;
    QVERIFY2(program.loaded(), qPrintable(ProgramPath()));
    const QByteArray manifest = program.resource(RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID);
    QVERIFY(!manifest.isEmpty());
    const auto elements = ManifestElements(manifest);

    // Started as the user who starts it: no elevation prompt, no file or registry
    // virtualisation.
    QCOMPARE(elements.values(u"requestedExecutionLevel"_s).size(), 1);
    const auto level = elements.value(u"requestedExecutionLevel"_s);
    QCOMPARE(level.value(u"level"_s), u"asInvoker"_s);
    QCOMPARE(level.value(u"uiAccess"_s), u"false"_s);

    // Made for Windows 10 and 11, which share this id.
    QStringList systems;
    for (const auto& os : elements.values(u"supportedOS"_s)) {
        systems << os.value(u"Id"_s).toLower();
    }
    QVERIFY2(systems.contains(u"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"_s),
             qPrintable(systems.join(u' ')));

    // The scaling Qt asks for at start, per monitor (version 2): Windows then has already set
    // what Qt asks, and the two agree.
    QCOMPARE(elements.value(u"dpiAwareness"_s).value(u"text"_s), u"PerMonitorV2"_s);
    QCOMPARE(elements.value(u"dpiAware"_s).value(u"text"_s), u"true/pm"_s);
}

void tst_Executable::versionBlock() {
    DWORD handle = 0;
    const std::wstring path = ProgramPath().toStdWString();
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    QVERIFY(size > 0);
    QByteArray block(int(size), '\0');
    QVERIFY(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    void* value = nullptr;
    UINT length = 0;
    QVERIFY(VerQueryValueW(block.constData(), L"\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    QCOMPARE(fixed->dwFileVersionMS, DWORD(0x00010000));  // 1.0
    QCOMPARE(fixed->dwFileVersionLS, DWORD(0));           // .0.0
    QCOMPARE(fixed->dwProductVersionMS, DWORD(0x00010000));

    QCOMPARE(VersionString(block, "FileVersion"), u"1.00"_s);
    QCOMPARE(VersionString(block, "ProductVersion"), u"1.00"_s);
    QCOMPARE(VersionString(block, "ProductName"), u"Corvessa"_s);
    QCOMPARE(VersionString(block, "OriginalFilename"), u"corvessa.exe"_s);
}

void tst_Executable::icon() {
    const Resources program;
    QVERIFY(program.loaded());
    // The icon group: a six-byte header, then fourteen bytes an image, width and height first.
    const QByteArray group = program.resource(RT_GROUP_ICON, L"IDI_ICON1");
    QVERIFY(group.size() >= 6);
    const int count = uchar(group[4]) | uchar(group[5]) << 8;
    QCOMPARE(group.size(), 6 + 14 * count);
    QList<QSize> sizes;
    for (int image = 0; image < count; ++image) {
        sizes << QSize(uchar(group[6 + 14 * image]), uchar(group[7 + 14 * image]));
    }
    QCOMPARE(sizes, (QList<QSize>{{16, 16}, {32, 32}}));
}

QTEST_APPLESS_MAIN(tst_Executable)
#include "tst_executable.moc"
