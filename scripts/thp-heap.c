/* Preloaded into the plain build's compilers by scripts/test.sh: every large
 * anonymous mapping is advised to use transparent huge pages. GCC keeps its
 * trees and most of its heap in mappings of its own, several hundred
 * megabytes for a unity batch, and with 4 KB pages each one was a page
 * fault on first touch: about 100,000 for a batch, a tenth of its compile
 * time on a virtual machine. glibc's malloc tunable (glibc.malloc.hugetlb,
 * which the sanitizer build gives clang) does not reach those mappings.
 * Where transparent huge pages are off the advice changes nothing. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/types.h>

typedef void* (*ThpMmapFn)(void*, size_t, int, int, int, off_t);

void* mmap(void* addr, size_t len, int prot, int flags, int fd, off_t off) {
    static ThpMmapFn next;
    if (!next) next = (ThpMmapFn)dlsym(RTLD_NEXT, "mmap");
    void* p = next(addr, len, prot, flags, fd, off);
    if (p != MAP_FAILED && (flags & MAP_ANONYMOUS) && len >= ((size_t)1 << 20)) madvise(p, len, MADV_HUGEPAGE);
    return p;
}
