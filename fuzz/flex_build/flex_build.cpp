// A rich ad's markup from the ad server, built into its views: JSON bytes
// read with the project's reader, every asset the markup names taken from a
// fixed table in memory (so nothing goes to the network), then the container
// drawn, its animations run on a manual clock and its click data gathered.
// Besides crashes, hangs and leaks it checks what the build promises
// whatever the markup: exactly one outcome, reported inside the build (no
// download runs), and no more elements than the limit.
#include "json/CJSONDeserializer.h"
#include "platform/core/ManualClock.h"
#include "platform/core/RunLoop.h"
#include "tavo/flex/TavoFlexAd.h"
#include "tavo/flex/TavoFlexAdDelegate.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>
#include <map>

namespace {

void check(bool promise)
{
    if (!promise)
        std::abort();
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// What an asset may be: small pictures, a picture at the size limit, and
// bytes that are no picture.
const std::vector<QByteArray>& assetTable()
{
    static const std::vector<QByteArray> table = [] {
        QImage small(12, 8, QImage::Format_ARGB32);
        small.fill(Qt::red);
        QImage large(2048, 2048, QImage::Format_RGB32);
        large.fill(Qt::blue);
        return std::vector<QByteArray>{encoded(small, "PNG"), encoded(small, "JPEG"), encoded(large, "PNG"),
                                       QByteArray("GIF89a"), QByteArray()};
    }();
    return table;
}

// Every asset entry of the markup gets bytes from the table, by its name.
std::map<QString, QByteArray> assetsFor(const JSONValue& markup)
{
    std::map<QString, QByteArray> assets;
    const std::optional<JSONValue> entries = markup.value(u"$");
    if (!entries || !entries->isObject())
        return assets;
    for (qsizetype i = 0; i < entries->size(); ++i) {
        const QString name = entries->keyAt(i);
        assets[name] = assetTable()[qHash(name) % assetTable().size()];
    }
    return assets;
}

struct Outcomes : TavoFlexAdDelegate {
    int count = 0;
    void flexAdDidLoad(TavoFlexAd&) override { ++count; }
    void flexAd(TavoFlexAd&, const Error&) override { ++count; }
};

int countElements(const View& view)
{
    int count = 0;
    for (const View* subview : view.subviews())
        count += (dynamic_cast<const TavoFlexAdViewProtocol*>(subview) ? 1 : 0) + countElements(*subview);
    return count;
}

} // namespace

// Qt and fontconfig keep the fonts they load for labels (engines, FreeType
// faces, font patterns) in caches of their own until the process ends; they
// are not this project's. Those libraries are built without frame pointers,
// so the sanitizer's quick stacks end inside them: the suppressions name the
// libraries, and a leak of this project's objects (allocated from its own
// code) is still reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6Gui.so\nleak:libfreetype.so\nleak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: torn down by the exit handlers, after the thread's
    // storage is gone, the application crashes in Qt's context clean-up
    // once a drawn input has made one. Kept reachable, it is no leak.
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    // Skipped elements and unknown key paths are noted in the log; the
    // fuzzer finds many.
    QLoggingCategory::setFilterRules(QStringLiteral("tavo.flex=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<JSONValue> markup = CJSONDeserializer::deserializer().deserializeAsDictionary(bytes);
    if (!markup)
        return 0;
    ManualClock clock;
    Clock::setCurrent(&clock);
    {
        auto outcomes = std::make_shared<Outcomes>();
        const std::shared_ptr<TavoFlexAd> flexAd =
            TavoFlexAd::create(*markup, outcomes, nullptr, QRectF(0, 0, 320, 48));
        flexAd->setAssets(assetsFor(*markup));
        flexAd->buildFlexAd();
        check(outcomes->count == 1);
        check(flexAd->downloadCount() == 0);
        std::unique_ptr<TavoFlexAdContainerView> container = flexAd->takeContainerView();
        check(countElements(*container) <= TavoFlexAd::maximumElementCount);

        // The first draw starts the animations; a few frames run them.
        (void)container->renderToImage();
        for (double seconds : {0.1, 0.5, 2.0}) {
            clock.advance(seconds);
            (void)container->renderToImage();
        }
        (void)container->clickData();
        check(outcomes->count == 1);
    }
    RunLoop::drainPosted();
    clock.runDue();
    Clock::setCurrent(nullptr);
    return 0;
}
