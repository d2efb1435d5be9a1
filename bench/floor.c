/*
 * floor: the least I/O a two-pass assembler has to do, as a yardstick for
 * the benchmark.  It reads the source twice, counting lines so that the
 * reads cannot be optimised away, and writes a given number of bytes to an
 * output file, all with large read() and write() calls.
 *
 * Usage: floor SOURCE OUTPUT_BYTES [OUTPUT_FILE]
 * OUTPUT_FILE defaults to floor.out in the current directory.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define BLOCK_SIZE (1 << 20)

static char block[BLOCK_SIZE];

static long count_lines(const char *path)
{
    int fd = open(path, O_RDONLY);
    if (fd < 0) {
        fprintf(stderr, "floor: cannot open %s: %s\n", path, strerror(errno));
        exit(1);
    }
    long lines = 0;
    for (;;) {
        ssize_t n = read(fd, block, sizeof block);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fprintf(stderr, "floor: read error on %s: %s\n", path, strerror(errno));
            exit(1);
        }
        if (n == 0)
            break;
        const char *p = block;
        const char *end = block + n;
        while ((p = memchr(p, '\n', (size_t)(end - p))) != NULL) {
            lines++;
            p++;
        }
    }
    close(fd);
    return lines;
}

static void write_bytes(const char *path, unsigned long long total, long lines)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        fprintf(stderr, "floor: cannot create %s: %s\n", path, strerror(errno));
        exit(1);
    }
    /* Fill the block with listing-like text that depends on the line count. */
    int len = snprintf(block, 64, "%08lx  lines counted\r\n", lines);
    for (size_t i = (size_t)len; i < sizeof block; i++)
        block[i] = block[i % (size_t)len];
    while (total > 0) {
        size_t chunk = total < sizeof block ? (size_t)total : sizeof block;
        ssize_t n = write(fd, block, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fprintf(stderr, "floor: write error on %s: %s\n", path, strerror(errno));
            exit(1);
        }
        total -= (unsigned long long)n;
    }
    if (close(fd) != 0) {
        fprintf(stderr, "floor: close error on %s: %s\n", path, strerror(errno));
        exit(1);
    }
}

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 4) {
        fprintf(stderr, "usage: floor SOURCE OUTPUT_BYTES [OUTPUT_FILE]\n");
        return 2;
    }
    char *end;
    errno = 0;
    unsigned long long total = strtoull(argv[2], &end, 10);
    if (errno != 0 || *end != '\0' || end == argv[2]) {
        fprintf(stderr, "floor: bad byte count '%s'\n", argv[2]);
        return 2;
    }
    const char *out = argc == 4 ? argv[3] : "floor.out";

    long first = count_lines(argv[1]);
    long second = count_lines(argv[1]);
    if (first != second) {
        fprintf(stderr, "floor: %s changed between the two reads\n", argv[1]);
        return 1;
    }
    write_bytes(out, total, first + second);
    return 0;
}
