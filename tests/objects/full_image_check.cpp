// Assembles a program that fills all 64 KB and checks the Intel HEX and
// S-record files it gives, record by record, without trusting koral's own
// formatting code: every checksum is recomputed, and the data must cover
// each address exactly once with the byte the source put there.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Failures are counted instead of ending the run, so one run reports problems in both formats;
// main turns a nonzero count into exit status 1.
int failures = 0;

void fail(const std::string& what)
{
    std::cerr << "FAIL: " << what << "\n";
    ++failures;
}

// Reads two digits in either case. Callers check the record's length first, so the pair lies
// inside the line.
unsigned hex_byte(const std::string& line, size_t at)
{
    return static_cast<unsigned>(std::stoul(line.substr(at, 2), nullptr, 16));
}

// The source: eight DS fills of 8 KB (the last one byte shorter) and a final
// byte at FFFFH; block b holds the value b * 11H, the last byte 0FFH.
unsigned expected_byte(unsigned address)
{
    // FFFFH is tested first because the division would put it in block 7 and give 77H, the value
    // that FFFEH rightly gets.
    return address == 0xFFFF ? 0xFF : (address / 8192) * 0x11;
}

void write_source(const std::string& path)
{
    std::ofstream out(path);
    out << "        ORG     0\n";
    // Seven blocks of 8192 and one of 8191 make 65535 bytes, so the DB after the loop lands on
    // FFFFH.
    for (int block = 0; block < 8; ++block)
        out << "        DS      " << (block == 7 ? 8191 : 8192) << "," << block * 0x11 << "\n";
    out << "        DB      0FFh\n";
}

std::vector<std::string> read_lines(const std::string& path)
{
    // Binary mode keeps the CR of each line, which the check below needs to see.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.back() != '\r')
            fail(path + ": a line does not end with CR LF");
        else
            line.pop_back();
        // A line with a bad ending is still kept, so its content is checked too.
        lines.push_back(line);
    }
    return lines;
}

void check_coverage(const std::array<int, 65536>& seen, const std::string& what)
{
    for (unsigned a = 0; a < 65536; ++a) {
        if (seen[a] != 1) {
            fail(what + ": address " + std::to_string(a) + " covered " + std::to_string(seen[a]) +
                 " times");
            // Stops at the first bad address; one lost record would otherwise print a message for
            // each byte it held.
            return;
        }
    }
}

void check_hex(const std::string& path)
{
    std::vector<std::string> lines = read_lines(path);
    std::array<int, 65536> seen{};
    if (lines.empty() || lines.back() != ":00000001ff") fail("HEX: no end record last");
    // Written as i + 1 < size so that an empty file skips the loop instead of wrapping below zero.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& r = lines[i];
        if (r.size() < 11 || r[0] != ':') {
            fail("HEX: malformed record " + r);
            continue;
        }
        unsigned count = hex_byte(r, 1);
        unsigned address = hex_byte(r, 3) * 256 + hex_byte(r, 5);
        // The 11 fixed characters are the colon, count, address, type and checksum; 16 data bytes
        // make 43.
        if (count == 0 || count > 16 || r.size() != 11 + 2 * count || r.substr(7, 2) != "00") {
            fail("HEX: bad record layout " + r);
            continue;
        }
        unsigned sum = 0;
        // The sum takes in the checksum byte itself, so a good record totals 0 modulo 256, as 01 +
        // FF does in the end record.
        for (size_t at = 1; at + 1 < r.size(); at += 2) sum += hex_byte(r, at);
        if ((sum & 0xFF) != 0) fail("HEX: bad checksum " + r);
        for (unsigned k = 0; k < count; ++k) {
            // The mask keeps the index inside seen when a record runs past FFFFH.
            unsigned a = (address + k) & 0xFFFF;
            ++seen[a];
            if (hex_byte(r, 9 + 2 * k) != expected_byte(a)) fail("HEX: wrong byte in " + r);
        }
    }
    check_coverage(seen, "HEX");
}

void check_srecord(const std::string& path)
{
    std::vector<std::string> lines = read_lines(path);
    std::array<int, 65536> seen{};
    if (lines.empty() || lines.back() != "S9030000FC") fail("S-record: no end record last");
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& r = lines[i];
        if (r.size() < 10 || r.substr(0, 2) != "S1") {
            fail("S-record: malformed record " + r);
            continue;
        }
        unsigned count = hex_byte(r, 2);
        // The count covers two address bytes and the checksum as well, so 4 means one data byte
        // and 29 means 26.
        if (count < 4 || count > 29 || r.size() != 4 + 2 * count) {
            fail("S-record: bad record layout " + r);
            continue;
        }
        unsigned sum = 0;
        // Stops before the checksum, which is the ones' complement of the sum: 03 gives FC in
        // S9030000FC.
        for (size_t at = 2; at + 2 < r.size(); at += 2) sum += hex_byte(r, at);
        if (((~sum) & 0xFF) != hex_byte(r, r.size() - 2)) fail("S-record: bad checksum " + r);
        unsigned address = hex_byte(r, 4) * 256 + hex_byte(r, 6);
        for (unsigned k = 0; k < count - 3; ++k) {
            unsigned a = (address + k) & 0xFFFF;
            ++seen[a];
            if (hex_byte(r, 8 + 2 * k) != expected_byte(a)) fail("S-record: wrong byte in " + r);
        }
    }
    check_coverage(seen, "S-record");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: full_image_check KORAL WORK_DIR\n";
        return 2;
    }
    std::string koral = argv[1];
    std::string dir = argv[2];
    std::string mkdir = "mkdir -p '" + dir + "'";
    if (std::system(mkdir.c_str()) != 0) return 2;
    write_source(dir + "/full.a51");
    // The cd comes first, so a relative KORAL path containing a slash is resolved from WORK_DIR.
    std::string base = "cd '" + dir + "' && '" + koral + "' full -l >/dev/null </dev/null";
    if (std::system((base).c_str()) != 0) fail("koral -i failed");
    check_hex(dir + "/full.hex");
    if (std::system((base + " -m").c_str()) != 0) fail("koral -m failed");
    check_srecord(dir + "/full.mot");
    if (failures == 0) std::cout << "ok: 64 KB in Intel HEX and S-records\n";
    return failures == 0 ? 0 : 1;
}
