// The photo-library test helpers (temporary library trees, generated photos)
// are shared with the library tests; compiled into this program from there.
#include "library/LibraryTestSupport.cpp"
