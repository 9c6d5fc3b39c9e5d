/* A file-system fault shim, loaded with LD_PRELOAD into the game or a tool.
 *
 *   ZELM_FAULT=short:N     each matching file takes N bytes, then writes fail with EIO
 *   ZELM_FAULT=full:N      the disk takes N bytes in all (matching files), then ENOSPC
 *   ZELM_FAULT=readonly    creating, writing, renaming or removing matching files: EROFS
 *   ZELM_FAULT_MATCH=TEXT  the files hit: paths containing TEXT (default: every path
 *                          opened for writing; reading is never touched)
 *
 * Writes go through stdio (fopen/fwrite, the save file and the recording) and
 * through plain descriptors (zlib's gzip writer, the replay files). glibc's
 * stdio calls write() internally where no shim can see it, so a matching
 * fopen for writing returns a stream of our own (fopencookie) on the real
 * descriptor; fileno() on it gives that descriptor, so fsync still works.
 * Each hit is noted on stderr as "faultfs: ...". */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

enum { kNone, kShort, kFull, kReadOnly };

static int mode = -1;
static long long limit;
static long long diskUsed;
static const char* match;

#define MAX_FD 4096
static signed char tracked[MAX_FD];     /* fd opened for writing on a matching path */
static long long written[MAX_FD];       /* bytes taken by that fd (short:N) */

struct Cookie {
    int fd;
    FILE* stream;
    struct Cookie* next;
};
static struct Cookie* cookies;

static void Setup(void) {
    if (mode >= 0) return;
    const char* f = getenv("ZELM_FAULT");
    match = getenv("ZELM_FAULT_MATCH");
    mode = kNone;
    if (!f) return;
    if (strncmp(f, "short:", 6) == 0) {
        mode = kShort;
        limit = atoll(f + 6);
    } else if (strncmp(f, "full:", 5) == 0) {
        mode = kFull;
        limit = atoll(f + 5);
    } else if (strcmp(f, "readonly") == 0) {
        mode = kReadOnly;
    }
}

static int Matches(const char* path) {
    Setup();
    if (mode == kNone || !path) return 0;
    if (strncmp(path, "/proc/", 6) == 0 || strncmp(path, "/dev/", 5) == 0) return 0;
    return !match || strstr(path, match) != NULL;
}

static void Note(const char* what, const char* path) { fprintf(stderr, "faultfs: %s %s\n", what, path ? path : ""); }

#define REAL(ret, name, ...)                                   \
    static ret (*real_##name)(__VA_ARGS__);                    \
    if (!real_##name) real_##name = dlsym(RTLD_NEXT, #name)

static int WritesFor(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0; }

/* How many of n bytes the fd may take now; 0 with errno set when none. */
static size_t Allowance(int fd, size_t n) {
    if (fd < 0 || fd >= MAX_FD || !tracked[fd]) return n;
    long long room = mode == kShort ? limit - written[fd] : limit - diskUsed;
    if (room <= 0) {
        errno = mode == kShort ? EIO : ENOSPC;
        return 0;
    }
    return (long long)n < room ? n : (size_t)room;
}

static void Took(int fd, ssize_t n) {
    if (fd < 0 || fd >= MAX_FD || !tracked[fd] || n <= 0) return;
    written[fd] += n;
    diskUsed += n;
}

static int OpenCommon(const char* path, int flags, int fd) {
    if (fd >= 0 && fd < MAX_FD) {
        tracked[fd] = WritesFor(flags) && Matches(path);
        written[fd] = 0;
    }
    return fd;
}

static int Refuse(const char* path, int flags) {
    if (mode == kReadOnly && WritesFor(flags) && Matches(path)) {
        Note("read-only", path);
        errno = EROFS;
        return 1;
    }
    return 0;
}

int open(const char* path, int flags, ...) {
    REAL(int, open, const char*, int, ...);
    mode_t m = 0;
    if (flags & O_CREAT) {
        va_list ap;
        va_start(ap, flags);
        m = va_arg(ap, mode_t);
        va_end(ap);
    }
    if (Refuse(path, flags)) return -1;
    return OpenCommon(path, flags, real_open(path, flags, m));
}

int open64(const char* path, int flags, ...) {
    REAL(int, open64, const char*, int, ...);
    mode_t m = 0;
    if (flags & O_CREAT) {
        va_list ap;
        va_start(ap, flags);
        m = va_arg(ap, mode_t);
        va_end(ap);
    }
    if (Refuse(path, flags)) return -1;
    return OpenCommon(path, flags, real_open64(path, flags, m));
}

ssize_t write(int fd, const void* buf, size_t n) {
    REAL(ssize_t, write, int, const void*, size_t);
    Setup();
    if (fd >= 0 && fd < MAX_FD && tracked[fd]) {
        size_t allowed = Allowance(fd, n);
        if (allowed == 0 && n > 0) {
            Note(errno == EIO ? "write failed (EIO) on fd" : "disk full (ENOSPC) on fd", "");
            return -1;
        }
        ssize_t r = real_write(fd, buf, allowed);
        Took(fd, r);
        return r;
    }
    return real_write(fd, buf, n);
}

int close(int fd) {
    REAL(int, close, int);
    if (fd >= 0 && fd < MAX_FD) tracked[fd] = 0;
    return real_close(fd);
}

/* stdio streams of our own for matching files opened for writing. */
/* glibc's cookie streams must see 0, never -1, for a failed write: a negative
 * count corrupts the stream's buffer pointers. */
static ssize_t CookieWrite(void* c, const char* buf, size_t n) {
    struct Cookie* k = c;
    size_t done = 0;
    while (done < n) {
        ssize_t r = write(k->fd, buf + done, n - done);
        if (r <= 0) return (ssize_t)done;
        done += (size_t)r;
    }
    return (ssize_t)done;
}
static ssize_t CookieRead(void* c, char* buf, size_t n) { return read(((struct Cookie*)c)->fd, buf, n); }
static int CookieSeek(void* c, off64_t* at, int whence) {
    off64_t r = lseek64(((struct Cookie*)c)->fd, *at, whence);
    if (r < 0) return -1;
    *at = r;
    return 0;
}
static int CookieClose(void* c) {
    struct Cookie* k = c;
    struct Cookie** p = &cookies;
    while (*p && *p != k) p = &(*p)->next;
    if (*p) *p = k->next;
    int r = close(k->fd);
    free(k);
    return r;
}

static FILE* OpenStream(const char* path, const char* m, FILE* (*real)(const char*, const char*)) {
    int writes = strpbrk(m, "wa+") != NULL;
    if (!writes || !Matches(path)) return real(path, m);
    int flags = (strchr(m, '+') ? O_RDWR : O_WRONLY) | O_CLOEXEC;
    if (m[0] == 'w') flags |= O_CREAT | O_TRUNC;
    if (m[0] == 'a') flags |= O_CREAT | O_APPEND;
    int fd = open(path, flags, 0666);
    if (fd < 0) return NULL;
    struct Cookie* k = calloc(1, sizeof *k);
    k->fd = fd;
    cookie_io_functions_t io = {CookieRead, CookieWrite, CookieSeek, CookieClose};
    FILE* f = fopencookie(k, m, io);
    if (!f) {
        close(fd);
        free(k);
        return NULL;
    }
    k->stream = f;
    k->next = cookies;
    cookies = k;
    return f;
}

FILE* fopen(const char* path, const char* m) {
    REAL(FILE*, fopen, const char*, const char*);
    return OpenStream(path, m, real_fopen);
}

FILE* fopen64(const char* path, const char* m) {
    REAL(FILE*, fopen64, const char*, const char*);
    return OpenStream(path, m, real_fopen64);
}

int fileno(FILE* f) {
    REAL(int, fileno, FILE*);
    for (struct Cookie* k = cookies; k; k = k->next)
        if (k->stream == f) return k->fd;
    return real_fileno(f);
}

int rename(const char* from, const char* to) {
    REAL(int, rename, const char*, const char*);
    if (mode == kReadOnly && (Matches(from) || Matches(to))) {
        Note("read-only rename", to);
        errno = EROFS;
        return -1;
    }
    return real_rename(from, to);
}

int unlink(const char* path) {
    REAL(int, unlink, const char*);
    if (mode == kReadOnly && Matches(path)) {
        Note("read-only unlink", path);
        errno = EROFS;
        return -1;
    }
    return real_unlink(path);
}

int remove(const char* path) {
    REAL(int, remove, const char*);
    if (mode == kReadOnly && Matches(path)) {
        Note("read-only remove", path);
        errno = EROFS;
        return -1;
    }
    return real_remove(path);
}
