// The hashing work of a first upload, where every block is missing and so read back and
// checked before it is sent: the upload's own scanner and check (cut, SHA-256 and
// checksum in one pass; each block read back checked against its checksum) against the
// same scan as it was before (cut and SHA-256; each block read back hashed again with
// SHA-256), on 1 GiB (256 MiB of random bytes handed over four times, in reads of the
// scanner's size), one side after the other in each round, the first in turn. The file's
// reads and the reads back are copies from memory on both sides. Prints CPU seconds and
// wall seconds per GiB of each side, the CPU seconds of the scan alone, and of the
// checksum alone over the same GiB, medians and ranges over the rounds.
#include "core/common/sha256_stream.h"
#include "features/upload/data/block_checksum.h"
#include "features/upload/data/block_scanner.h"
#include "features/upload/domain/fast_cdc.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

using namespace korvane;

namespace {

constexpr qint64 kSourceBytes = qint64(256) << 20;
constexpr int kPasses = 4; // 1 GiB in all
constexpr int kRounds = 9;
constexpr std::size_t kReadBytes = BlockScanner::kReadSize;

// The scanner before each block got its checksum: the same cut and SHA-256, line for line.
class ScannerBefore {
public:
    static constexpr std::size_t kHistory = 64;
    static constexpr std::size_t kStretch = std::size_t(64) << 10;

    char* room() { return m_buffer.get() + kHistory; }
    void commit(std::size_t n)
    {
        const auto* data = reinterpret_cast<const std::uint8_t*>(room());
        std::size_t done = 0;
        while (done < n) {
            const std::size_t stretch = std::min(n - done, kStretch);
            const auto position = std::size_t(m_offset + qint64(done) - m_blockStart);
            const std::size_t length = FastCdc::blockEnd(data + done, stretch, position);
            if (length == FastCdc::kBlockGoesOn) {
                m_sha256.update(data + done, stretch);
                done += stretch;
                continue;
            }
            m_sha256.update(data + done, length);
            done += length;
            endBlock(m_offset + qint64(done));
        }
        const std::size_t kept = std::min(kHistory, m_history + n);
        std::memmove(room() - kept, room() + n - kept, kept);
        m_history = kept;
        m_offset += qint64(n);
    }
    void finish()
    {
        if (m_offset > m_blockStart)
            endBlock(m_offset);
    }
    const std::vector<PreparedBlock>& blocks() const { return m_blocks; }

private:
    void endBlock(qint64 end)
    {
        m_blocks.push_back(PreparedBlock { m_blockStart, end - m_blockStart, m_sha256.finishHex() });
        m_blockStart = end;
    }

    std::unique_ptr<char[]> m_buffer { new char[kHistory + kReadBytes] };
    std::size_t m_history = 0;
    qint64 m_offset = 0;
    qint64 m_blockStart = 0;
    Sha256Stream m_sha256;
    std::vector<PreparedBlock> m_blocks;
};

const QByteArray& source()
{
    static const QByteArray data = [] {
        QByteArray bytes(kSourceBytes, Qt::Uninitialized);
        QRandomGenerator generator(42);
        generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        return bytes;
    }();
    return data;
}

// The byte at an offset of the 1 GiB the scan saw.
const char* at(qint64 offset)
{
    return source().constData() + offset % kSourceBytes;
}

// The block's bytes as read back from the file, across the ends of the source.
void readBack(const PreparedBlock& block, QByteArray& into)
{
    into.resize(block.length);
    qint64 copied = 0;
    while (copied < block.length) {
        const qint64 offset = block.offset + copied;
        const qint64 n = std::min(block.length - copied, kSourceBytes - offset % kSourceBytes);
        std::memcpy(into.data() + copied, at(offset), std::size_t(n));
        copied += n;
    }
}

template <typename Scanner> void scanAll(Scanner& scanner)
{
    for (int pass = 0; pass < kPasses; ++pass) {
        for (qint64 offset = 0; offset < kSourceBytes; offset += qint64(kReadBytes)) {
            std::memcpy(scanner.room(), source().constData() + offset, kReadBytes);
            scanner.commit(kReadBytes);
        }
    }
    scanner.finish();
}

struct Cost {
    double cpu = 0;
    double wall = 0;
    double scanCpu = 0; // the cutting and hashing pass alone
};

double seconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// work(scanned) calls scanned() once the scan is done.
template <typename Work> Cost timed(Work work)
{
    const double cpu = seconds(CLOCK_THREAD_CPUTIME_ID);
    const double wall = seconds(CLOCK_MONOTONIC);
    double scanCpu = 0;
    work([&] { scanCpu = seconds(CLOCK_THREAD_CPUTIME_ID) - cpu; });
    return Cost { seconds(CLOCK_THREAD_CPUTIME_ID) - cpu, seconds(CLOCK_MONOTONIC) - wall, scanCpu };
}

volatile int g_failures = 0;

Cost before()
{
    return timed([](const auto& scanned) {
        ScannerBefore scanner;
        scanAll(scanner);
        scanned();
        QByteArray bytes;
        for (const PreparedBlock& block : scanner.blocks()) {
            readBack(block, bytes);
            if (sha256Hex(bytes.constData(), std::size_t(bytes.size())) != block.sha256)
                ++g_failures;
        }
    });
}

Cost after()
{
    return timed([](const auto& scanned) {
        BlockScanner scanner;
        scanAll(scanner);
        scanned();
        QByteArray bytes;
        for (const PreparedBlock& block : scanner.blocks()) {
            readBack(block, bytes);
            if (BlockChecksum::of(bytes.constData(), std::size_t(bytes.size())) != block.checksum)
                ++g_failures;
        }
    });
}

// The checksum alone over the GiB, in the scanner's reads.
double checksumOnly()
{
    return timed([](const auto&) {
        BlockChecksum checksum;
        for (int pass = 0; pass < kPasses; ++pass) {
            for (qint64 offset = 0; offset < kSourceBytes; offset += qint64(kReadBytes))
                checksum.update(reinterpret_cast<const std::uint8_t*>(source().constData() + offset), kReadBytes);
        }
        if (checksum.finish() == 0)
            ++g_failures;
    }).cpu;
}

struct Spread {
    double median = 0;
    double low = 0;
    double high = 0;
};

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return Spread { n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2, values.front(), values.back() };
}

} // namespace

int main()
{
    source();
    std::vector<double> beforeCpu, beforeWall, afterCpu, afterWall, ratioCpu, beforeScan, afterScan, scanRatio,
        checksumCpu;
    for (int round = 0; round < kRounds; ++round) {
        Cost b;
        Cost a;
        if (round % 2 == 0) {
            b = before();
            a = after();
        } else {
            a = after();
            b = before();
        }
        beforeCpu.push_back(b.cpu);
        beforeWall.push_back(b.wall);
        afterCpu.push_back(a.cpu);
        afterWall.push_back(a.wall);
        ratioCpu.push_back(a.cpu / b.cpu);
        checksumCpu.push_back(checksumOnly());
        beforeScan.push_back(b.scanCpu);
        afterScan.push_back(a.scanCpu);
        scanRatio.push_back(a.scanCpu / b.scanCpu);
        std::printf("round %d: before %.3f s CPU (%.3f s wall, scan %.3f), after %.3f s CPU (%.3f s wall, scan %.3f) "
                    "per GiB\n",
            round + 1, b.cpu, b.wall, b.scanCpu, a.cpu, a.wall, a.scanCpu);
    }
    const auto show = [](const char* name, const std::vector<double>& values) {
        const Spread s = spread(values);
        std::printf("%-28s median %.3f (%.3f-%.3f)\n", name, s.median, s.low, s.high);
    };
    std::printf("\nHashing work of a first upload, per GiB, %d rounds:\n", kRounds);
    show("before, CPU s", beforeCpu);
    show("after, CPU s", afterCpu);
    show("before, wall s", beforeWall);
    show("after, wall s", afterWall);
    show("after / before, CPU", ratioCpu);
    show("scan before, CPU s", beforeScan);
    show("scan after, CPU s", afterScan);
    show("scan after / before, CPU", scanRatio);
    show("checksum alone, CPU s", checksumCpu);
    return g_failures == 0 ? 0 : 1;
}
