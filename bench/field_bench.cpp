// Cost of the board rules: the line scan, and a whole cascade stepped frame
// by frame as the play scene does. A frame of real play lasts 25 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/Platform.h"
#include "support/PlatformCalls.h"
#include "platform/Random.h"
#include "play/Field.h"

namespace {

// Colour 2 + (c + 2r) mod 5: neighbours differ in every direction, so no line.
void FillWithoutLines(Field& field) {
    for (int c = 0; c < field.board.Columns(); c++) {
        for (int r = 0; r < field.board.Rows(); r++) {
            FieldCell& cell = field.board.At(c, r);
            const bool play = r < field.board.Rows() - 1;
            cell.vanish = play ? 0 : 200;
            cell.SetColor(play ? 2 + (c + 2 * r) % 5 : 0);
            cell.fallOffset = 0;
            cell.fallSpeed = 30.0;
        }
    }
}

void FillOneColour(Field& field, int color) {
    FillWithoutLines(field);
    for (int c = 0; c < field.board.Columns(); c++)
        for (int r = 0; r < field.board.Rows() - 1; r++) field.board.At(c, r).SetColor(color);
}

void MakeField(Field& field, Random& random) {
    random.SeedRandom(1);
    field.Init(7, 8, 0);
    field.colorCount = 5;
}

void BM_FindLinesNoLine(benchmark::State& state) {
    Random random;
    Field field{random};
    MakeField(field, random);
    FillWithoutLines(field);
    std::vector<VanishRecord> list;
    for (auto _ : state) {
        int gain = 0, chain = 0, meanColumn = 0, meanRow = 0;
        list.clear();
        benchmark::DoNotOptimize(field.FindLines(gain, chain, 1, meanColumn, meanRow, list));
    }
}
BENCHMARK(BM_FindLinesNoLine);

// Every row, column and diagonal is one long line: the most records a scan makes.
void BM_FindLinesFullBoardOfLines(benchmark::State& state) {
    Random random;
    Field field{random};
    MakeField(field, random);
    FillOneColour(field, 3);
    std::vector<VanishRecord> list;
    int found = 0;
    for (auto _ : state) {
        for (int c = 0; c < 7; c++)
            for (int r = 0; r < 7; r++) field.board.At(c, r).vanish = 0;
        int gain = 0, chain = 0, meanColumn = 0, meanRow = 0;
        list.clear();
        found = field.FindLines(gain, chain, 1, meanColumn, meanRow, list);
        benchmark::DoNotOptimize(found);
    }
    state.counters["lineCells"] = found;
}
BENCHMARK(BM_FindLinesFullBoardOfLines);

// A board of one colour vanishes whole; then the play steps run, one call per
// frame, through every chain that follows until the board is at rest.
void BM_FullCascade(benchmark::State& state) {
    Random random;
    Field field{random};
    MakeField(field, random);
    std::vector<VanishRecord> list;
    long frames = 0;
    long cascades = 0;
    int lastChain = 0;
    for (auto _ : state) {
        SeedRandom(42);
        FillOneColour(field, 4);
        int chain = 0;
        bool vanishing = false;
        int gain = 0, meanColumn = 0, meanRow = 0;
        list.clear();
        if (field.FindLines(gain, chain, 1, meanColumn, meanRow, list) > 0) vanishing = true;
        for (;;) {
            frames++;
            if (vanishing) {
                if (field.StepVanish() == 1) {
                    field.CollapseStep();
                    vanishing = false;
                }
            } else if (field.StepFall() == 1) {
                if (field.CollapseStep() == 0) continue;
                list.clear();
                if (field.FindLines(gain, chain, 1, meanColumn, meanRow, list) > 0)
                    vanishing = true;
                else
                    break;
            }
        }
        cascades++;
        lastChain = chain;
    }
    state.counters["framesPerCascade"] = static_cast<double>(frames) / static_cast<double>(cascades);
    state.counters["chain"] = lastChain;
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullCascade);

}  // namespace

BENCHMARK_MAIN();
