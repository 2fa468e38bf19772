// FFTW's wisdom for the spectrum's sizes, made when the program was built
// (src/analysis/wisdom_maker). Imported before the first plan, it spares FFTW's
// planner its search: a first plan then takes a fraction of a millisecond rather
// than about three. Empty when the build could not run the maker (a cross build);
// wisdom FFTW cannot use here (another version, a missing instruction set) is
// refused by FFTW and the planner searches as before.
#pragma once

extern const char BuiltInFftWisdom[];
