// The platform's share of one plot: a fresh picture, seven symbol files loaded and stamped, eight texts and
// a few lines, and each of those operations alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/bitmap.h"
#include "platform/bmp_file.h"
#include "platform/canvas.h"
#include "platform/image.h"
#include "platform/image_file.h"

namespace {

/// A symbol-sized 24-bit file (20 x 16) in a directory of its own, removed at exit.
class SymbolFile {
  public:
    SymbolFile() {
        m_dir = std::filesystem::temp_directory_path() / ("vantrel_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        QImage image(20, 16, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int i = 0; i < 16; ++i) image.setPixel(i + 2, i, qRgb(0, 0, 0));
        m_bytes = EncodeImage(image, ImageFileFormat::Bmp);
        m_path = (m_dir / "symbol.bmp").string();
        std::ofstream(m_path, std::ios::binary).write(m_bytes.constData(), m_bytes.size());
    }
    ~SymbolFile() {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    const std::string& Path() const { return m_path; }
    const QByteArray& Bytes() const { return m_bytes; }

  private:
    std::filesystem::path m_dir;
    std::string m_path;
    QByteArray m_bytes;
};

const SymbolFile& symbolFile() {
    static const SymbolFile file;
    return file;
}

void BM_TextOut(benchmark::State& state) {
    TCanvas canvas(200, 200, nullptr);
    const QString text = QStringLiteral("1015.5");
    for (auto _ : state) canvas.TextOut(120, 90, text);
}
BENCHMARK(BM_TextOut);

void BM_LoadFromFile(benchmark::State& state) {
    const std::string& path = symbolFile().Path();
    for (auto _ : state) {
        TBitmap bitmap;
        bitmap.LoadFromFile(path);
        benchmark::DoNotOptimize(bitmap.Image().constBits());
    }
}
BENCHMARK(BM_LoadFromFile);

void BM_DecodeBmp(benchmark::State& state) {
    const QByteArray& bytes = symbolFile().Bytes();
    for (auto _ : state) {
        QImage image = DecodeBmp(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                 static_cast<std::size_t>(bytes.size()));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DecodeBmp);

void BM_LineTo(benchmark::State& state) {
    TCanvas canvas(200, 200, nullptr);
    for (auto _ : state) {
        canvas.MoveTo(100, 100);
        canvas.LineTo(131, 62);  // a wind staff's length
    }
}
BENCHMARK(BM_LineTo);

void BM_LineToFarEnd(benchmark::State& state) {
    TCanvas canvas(200, 200, nullptr);
    for (auto _ : state) {
        canvas.MoveTo(100, 100);
        canvas.LineTo(-29000, 17000);
    }
}
BENCHMARK(BM_LineToFarEnd);

void BM_FreshPicture(benchmark::State& state) {
    TImage image;
    for (auto _ : state) {
        image.ClearPicture();
        benchmark::DoNotOptimize(image.Canvas().Surface().constBits());
    }
}
BENCHMARK(BM_FreshPicture);

void BM_PlotOperations(benchmark::State& state) {
    const std::string& path = symbolFile().Path();
    const QString texts[] = {QStringLiteral("12105"), QStringLiteral("25.5"),
                             QStringLiteral("21.7"),  QStringLiteral("1015.5"),
                             QStringLiteral("1.3"),   QStringLiteral("20"),
                             QStringLiteral("2500"),  QString::fromUtf8("\u00A9 2026 Vantrel developers")};
    TImage image;
    for (auto _ : state) {
        image.ClearPicture();
        TCanvas& canvas = image.Canvas();
        for (int i = 0; i < 8; ++i) {
            canvas.SetFontColor(0x0000AA * static_cast<unsigned>(i % 2));
            canvas.TextOut(40 + 10 * i, 60 + 10 * i, texts[i]);
        }
        for (int i = 0; i < 7; ++i) {
            TBitmap bitmap;
            bitmap.LoadFromFile(path);
            canvas.Draw(60 + 12 * i, 80, bitmap);
        }
        canvas.MoveTo(100, 100);
        canvas.LineTo(131, 62);
        for (int i = 0; i < 4; ++i) {
            canvas.MoveTo(120 + 3 * i, 75 + 4 * i);
            canvas.LineTo(135 + 3 * i, 80 + 4 * i);
        }
        benchmark::DoNotOptimize(canvas.Surface().constBits());
    }
}
BENCHMARK(BM_PlotOperations);

}  // namespace
