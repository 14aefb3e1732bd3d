#include "core/widgets/desktop/common/app_fonts.h"

#include "core/themes/open_sans.h"
#include "core/widgets/desktop/common/first_show.h"
#include "core/widgets/desktop/common/widgets_logging.h"

#include <QAbstractButton>
#include <QColor>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <mutex>
#include <thread>

#if defined(Q_OS_LINUX)
#include <dlfcn.h>
#endif

// The icons are compiled into this static library; their resource is registered by hand
// because nothing else references its object file.
static void initWidgetIcons() { Q_INIT_RESOURCE(widgets_icons); }

namespace brakenvale {

namespace {

// Registered on first use (`useOpenSans`): no text of the sign-in page is Open Sans.
const char* const kOpenSansFiles[] = {
    "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf",
    "/usr/share/fonts/truetype/open-sans/OpenSans-Semibold.ttf",
    "/usr/share/fonts/truetype/open-sans/OpenSans-Bold.ttf",
    "/usr/share/fonts/truetype/open-sans/OpenSans-ExtraBold.ttf",
    "/usr/share/fonts/truetype/open-sans/OpenSans-Light.ttf",
};
const char* const kFontFiles[] = {
    // The Devanagari of the server's Hindi instruction lines (the group import's), which the
    // Latin families above do not cover.
    "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf",
};
const char kIconFontFile[] = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

struct Registered {
    bool prepared = false;
    bool done = false;
    QString iconFamily;
};

Registered& registered() {
    static Registered state; // one per process: the font database is process-wide
    return state;
}

// The thread reading the font configuration ahead; joined before the first registration, or at
// the process's end when none came (a second copy that only hands over to the first).
struct ConfigurationReader {
    std::thread thread{};
    ~ConfigurationReader() { finish(); }
    void finish() {
        if (thread.joinable())
            thread.join();
    }
};

ConfigurationReader& configurationReader() {
    static ConfigurationReader reader; // one per process, as the font configuration is
    return reader;
}

int addIfPresent(const QString& path) {
    if (!QFile::exists(path))
        return -1;
    return QFontDatabase::addApplicationFont(path);
}

void addFiles(const auto& files) {
    for (const char* file : files) {
        if (addIfPresent(QString::fromLatin1(file)) < 0)
            qCInfo(lcWidgets) << "font not installed, using the default family:" << file;
    }
}

// The Devanagari fallback comes with the Latin family it completes (or with the icon font, should
// that be first): the sign-in page's texts are Latin and draw in the platform's family. Once,
// from whichever thread comes first, as Open Sans's first use may be off the UI thread.
void registerFallbacks() {
    static std::once_flag once;
    std::call_once(once, [] { addFiles(kFontFiles); });
}

void registerOpenSans() {
    addFiles(kOpenSansFiles);
    registerFallbacks();
}

// The configuration read ahead is done and Open Sans waits for its first use; the rest of the
// registration (the icon font, the fallback) comes with whichever is first used.
void prepare(Registered& state) {
    if (state.prepared)
        return;
    state.prepared = true;
    configurationReader().finish();
    initWidgetIcons();
    setOpenSansRegistration(&registerOpenSans);
}

} // namespace

void AppFonts::readConfigurationAhead() {
#if defined(Q_OS_LINUX)
    // Qt's font database on Linux stands on fontconfig, already loaded with Qt: its entry is
    // found in the process, without a link of ours to it. Reading the configuration is safe from
    // any thread, and a reader that came second would only find it read.
    using ReadConfiguration = int (*)();
    const auto read = reinterpret_cast<ReadConfiguration>(dlsym(RTLD_DEFAULT, "FcInit"));
    ConfigurationReader& reader = configurationReader();
    if (!read || reader.thread.joinable() || registered().prepared)
        return;
    reader.thread = std::thread([read] { read(); });
#endif
}

void AppFonts::registerAll() {
    auto& state = registered();
    if (state.done)
        return;
    state.done = true;
    prepare(state);
    registerFallbacks();
    const int id = addIfPresent(QString::fromLatin1(kIconFontFile));
    const auto families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList{};
    if (!families.isEmpty())
        state.iconFamily = families.first();
    else
        qCInfo(lcWidgets) << "icon font not installed; icons fall back to drawn shapes";
}

void AppFonts::prepareFirstScreen() {
    prepare(registered());
}

bool AppFonts::hasIconFont() {
    registerAll();
    return !registered().iconFamily.isEmpty();
}

QFont AppFonts::iconFont(double pixelSize) {
    registerAll();
    QFont font(registered().iconFamily);
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void AppFonts::showIcon(QAbstractButton* button, IconGlyph glyph, double pixelSize) {
    if (button == nullptr)
        return;
    button->setFont(iconFont(pixelSize));
    button->setText(iconText(glyph));
}

QIcon AppFonts::glyphIcon(IconGlyph glyph, int pixelSize, const QColor& colour) {
    if (!hasIconFont() || pixelSize <= 0)
        return {};
    QPixmap picture(pixelSize * 2, pixelSize * 2);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(iconFont(pixelSize));
    painter.setPen(colour);
    painter.drawText(QRectF(0, 0, pixelSize, pixelSize), Qt::AlignCenter, iconText(glyph));
    painter.end();
    return QIcon(picture);
}

QString AppFonts::iconText(IconGlyph glyph) {
    if (!hasIconFont())
        return {};
    const char32_t codePoint = static_cast<char32_t>(glyph);
    return QString::fromUcs4(&codePoint, 1);
}

void setFontWhenFirstShown(QWidget* widget, const QFont& font) {
    whenFirstShown(widget, [widget, font] { widget->setFont(font); });
}

} // namespace brakenvale
