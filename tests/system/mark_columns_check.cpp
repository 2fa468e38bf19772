// Reads a screenshot of the window and checks where the marks of the recorded view
// stand: the columns of one row that hold the mark colour (cyan) must be exactly
// the expected ones.
//
// Usage: mark_columns_check <png> <row> <column>...
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: mark_columns_check <png> <row> <column>...\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) {
        std::fprintf(stderr, "mark_columns_check: cannot read %s\n", argv[1]);
        return 2;
    }
    const int row = std::atoi(argv[2]);
    std::vector<int> expected;
    for (int i = 3; i < argc; ++i) expected.push_back(std::atoi(argv[i]));

    std::vector<int> found;
    for (int x = 0; x < image.width(); ++x) {
        if ((image.pixel(x, row) & 0xFFFFFF) == 0x00FFFF) found.push_back(x);
    }
    std::printf("mark_columns_check: mark colour in row %d at", row);
    for (const int x : found) std::printf(" %d", x);
    std::printf("\n");
    if (found != expected) {
        std::fprintf(stderr, "mark_columns_check: expected the marks at");
        for (const int x : expected) std::fprintf(stderr, " %d", x);
        std::fprintf(stderr, "\n");
        return 1;
    }
    return 0;
}
