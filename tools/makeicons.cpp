// Turns the application icon's XPM sources into what installers need: PNGs for the desktop's icon
// theme, and a Windows .ico with 16-colour 16×16 and 32×32 images for the executable.
// Usage: corvessa_makeicons OUT_DIR ICON16.xpm ICON32.xpm ICON48.xpm
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QtEndian>

#include <array>
#include <cstdio>

namespace {

// The Windows 16-colour palette, in its usual order.
constexpr std::array<QRgb, 16> kPalette{0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                        0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                        0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Compares squared RGB distances and ignores alpha. The strict less-than keeps the lowest index on
// a tie: 0x404040 is 12288 away from both black and 0x808080, so it gives 0.
int NearestColour(QRgb rgb) {
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < int(kPalette.size()); ++i) {
        const int dr = qRed(rgb) - qRed(kPalette[i]);
        const int dg = qGreen(rgb) - qGreen(kPalette[i]);
        const int db = qBlue(rgb) - qBlue(kPalette[i]);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Fixes the byte order as little-endian, as the icon format needs, so the output is the same
// whatever machine runs the tool.
void Append16(QByteArray& out, quint16 value) {
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), 2);
}

void Append32(QByteArray& out, quint32 value) {
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), 4);
}

// One icon image: a 4-bit bitmap header, the palette, the colour rows and the transparency mask,
// bottom row first, each row padded to four bytes.
QByteArray IconImage(const QImage& image) {
    const int width = image.width();
    const int height = image.height();
    // Rounds the row's bits up to whole 32-bit words: 16 pixels take 64 bits, or 8 bytes, and 32
    // pixels take 16 bytes. The mask row below does the same at one bit a pixel, giving 4 bytes
    // for either width.
    const int colourRow = ((width * 4 + 31) / 32) * 4;
    const int maskRow = ((width + 31) / 32) * 4;
    QByteArray out;
    Append32(out, 40);
    Append32(out, quint32(width));
    Append32(out, quint32(height * 2));  // colour and mask together
    Append16(out, 1);
    Append16(out, 4);
    Append32(out, 0);
    Append32(out, quint32((colourRow + maskRow) * height));
    Append32(out, 0);
    Append32(out, 0);
    Append32(out, 16);
    Append32(out, 0);
    // Palette entries are stored blue, green, red, then a zero byte, the reverse of how kPalette
    // reads.
    for (QRgb colour : kPalette) {
        out.append(char(qBlue(colour))).append(char(qGreen(colour))).append(char(qRed(colour)));
        out.append('\0');
    }
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(colourRow, '\0');
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Transparent pixels must be black here, because the colour is XORed onto the
            // background wherever the mask is set; any other index would tint what shows through.
            const int index = qAlpha(pixel) < 128 ? 0 : NearestColour(pixel);
            // Two pixels share a byte, the left one in the high half: indices 5 and 9 make 0x59.
            row[x / 2] = char(row[x / 2] | (x % 2 == 0 ? index << 4 : index));
        }
        out.append(row);
    }
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(maskRow, '\0');
        for (int x = 0; x < width; ++x) {
            // The threshold must match the one in the colour pass, or a pixel could be masked yet
            // coloured. The leftmost pixel is the top bit, so x = 10 sets 0x20 in byte 1.
            if (qAlpha(image.pixel(x, y)) < 128) {
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
            }
        }
        out.append(row);
    }
    return out;
}

// Writes a 6-byte header, a 16-byte entry for each image, then the bodies in the same order. The
// bodies wait in a list because each entry states its body's size and position before any body is
// written.
QByteArray IconFile(const QList<QImage>& images) {
    QByteArray out;
    Append16(out, 0);
    Append16(out, 1);
    Append16(out, quint16(images.size()));
    QList<QByteArray> bodies;
    // The first body follows the whole directory: with two images it starts at 6 + 32 = 38. A
    // 16×16 body is 40 + 64 + 12 * 16 = 296 bytes, so the second starts at 334.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (const QImage& image : images) {
        bodies << IconImage(image);
        out.append(char(image.width())).append(char(image.height()));
        out.append(char(16)).append('\0');
        Append16(out, 1);
        Append16(out, 4);
        Append32(out, quint32(bodies.last().size()));
        Append32(out, offset);
        offset += quint32(bodies.last().size());
    }
    for (const QByteArray& body : bodies) {
        out.append(body);
    }
    return out;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: corvessa_makeicons OUT_DIR ICON16 ICON32 ICON48\n");
        return 2;
    }
    // Must come before the QGuiApplication, which picks its platform when constructed; offscreen
    // lets the tool run on a build machine with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QList<QImage> images;
    for (int i = 2; i < 5; ++i) {
        // A failed load stays null through the conversion, so the one check below covers it.
        const QImage image =
            QImage(QString::fromLocal8Bit(argv[i])).convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        // The name comes from the image's real width, such as 16.png, so two inputs of equal width
        // would write the same file.
        const QString png = out.filePath(QStringLiteral("%1.png").arg(image.width()));
        if (!image.save(png)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(png));
            return 1;
        }
        images << image;
    }
    QFile ico(out.filePath(QStringLiteral("corvessa.ico")));
    // Only the first two images go into the .ico; the third is used for its PNG alone.
    if (!ico.open(QIODevice::WriteOnly) || ico.write(IconFile({images[0], images[1]})) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(ico.fileName()));
        return 1;
    }
    return 0;
}
