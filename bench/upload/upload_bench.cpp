// Block preparation (content-defined cutting and SHA-256 of each block, through the
// scanner the upload uses) against OpenSSL's SHA-256 alone over the same bytes, in the
// same run on one core; prints the throughput ratio. The data is 1 GiB: 256 MiB of
// random bytes handed over four times, in reads of the scanner's size as from a file.
#include "features/upload/data/block_scanner.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <openssl/evp.h>

using namespace korvane;

namespace {

constexpr qint64 kSourceBytes = qint64(256) << 20;
constexpr int kRounds = 4; // 1 GiB in all
constexpr qint64 kReadBytes = qint64(BlockScanner::kReadSize);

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

double sha256Seconds = 0;
double preparationSeconds = 0;
double sha256CpuSeconds = 0;
double preparationCpuSeconds = 0;

void BM_Sha256Only(benchmark::State& state)
{
    const QByteArray& data = source();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
        for (int round = 0; round < kRounds; ++round)
            EVP_DigestUpdate(context, data.constData(), size_t(data.size()));
        EVP_DigestFinal_ex(context, digest, &length);
        benchmark::DoNotOptimize(digest);
    }
    EVP_MD_CTX_free(context);
    state.SetBytesProcessed(state.iterations() * kSourceBytes * kRounds);
}

void BM_BlockPreparation(benchmark::State& state)
{
    const QByteArray& data = source();
    for (auto _ : state) {
        BlockScanner scanner;
        for (int round = 0; round < kRounds; ++round) {
            for (qint64 at = 0; at < data.size(); at += kReadBytes) {
                std::memcpy(scanner.room(), data.constData() + at, size_t(kReadBytes));
                scanner.commit(size_t(kReadBytes));
            }
        }
        scanner.finish();
        benchmark::DoNotOptimize(scanner.blocks().data());
    }
    state.SetBytesProcessed(state.iterations() * kSourceBytes * kRounds);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const double seconds = run.GetAdjustedRealTime() / 1e9; // nanoseconds per iteration
            const double cpuSeconds = run.GetAdjustedCPUTime() / 1e9;
            if (run.benchmark_name().find("Sha256Only") != std::string::npos) {
                sha256Seconds = seconds;
                sha256CpuSeconds = cpuSeconds;
            } else if (run.benchmark_name().find("BlockPreparation") != std::string::npos) {
                preparationSeconds = seconds;
                preparationCpuSeconds = cpuSeconds;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(BM_Sha256Only)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_BlockPreparation)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // On a loaded machine the wall times also count the time the core was lent to others:
    // the CPU times are the steadier figure then.
    if (sha256Seconds > 0 && preparationSeconds > 0 && preparationCpuSeconds > 0)
        std::printf("preparation throughput / sha256 throughput: %.2f (wall), %.2f (CPU)\n",
            sha256Seconds / preparationSeconds, sha256CpuSeconds / preparationCpuSeconds);
    return 0;
}
