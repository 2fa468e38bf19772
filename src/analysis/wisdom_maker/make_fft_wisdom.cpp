// Writes FFTW's wisdom for the spectrum's real-to-complex sizes, planned as the
// program plans them (FFTW_ESTIMATE), as a C++ source that defines
// BuiltInFftWisdom. Run at build time, on the machine of the build.
#include <fftw3.h>

#include <cstdio>
#include <fstream>

#include "analysis/fft_plan_cache.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fft_wisdom OUTPUT.cpp\n");
        return 2;
    }
    for (int size = MinFftSize; size <= MaxFftSize; size *= 2) {
        double* input = fftw_alloc_real(static_cast<std::size_t>(size));
        fftw_complex* output = fftw_alloc_complex(static_cast<std::size_t>(size / 2 + 1));
        if (input == nullptr || output == nullptr) return 1;
        fftw_plan plan = fftw_plan_dft_r2c_1d(size, input, output, FFTW_ESTIMATE);
        if (plan == nullptr) return 1;
        fftw_destroy_plan(plan);
        fftw_free(output);
        fftw_free(input);
    }
    char* wisdom = fftw_export_wisdom_to_string();
    if (wisdom == nullptr) return 1;
    std::ofstream out(argv[1], std::ios::trunc);
    out << "#include \"analysis/built_in_wisdom.h\"\n\n"
        << "extern const char BuiltInFftWisdom[] = R\"wisdom(" << wisdom << ")wisdom\";\n";
    fftw_free(wisdom);
    fftw_cleanup();
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_fft_wisdom: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
