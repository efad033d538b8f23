// mailboxbench.cpp — throughput of the thread mailbox: one thread alone, and a producer with a consumer.
#include <benchmark/benchmark.h>

#include <thread>

#include "common/include/mailbox.h"
#include "protocol/sendrequestitem.h"

namespace {

void PushPopOneThread(benchmark::State& state)
{
    Mailbox<SendRequestItem> box("Bench", 25000);
    SendRequestItem item{SendRequestKind::RequestAllData, 5, 10, 0, 0};
    SendRequestItem out;
    for (auto _ : state) {
        box.Push(item);
        benchmark::DoNotOptimize(box.TryPop(out));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PushPopOneThread);

// The consumer blocks on Pop as the send-request thread does; a small ring makes producers wait too.
void ProducerConsumer(benchmark::State& state)
{
    const int capacity = static_cast<int>(state.range(0));
    constexpr int kItems = 100000;
    for (auto _ : state) {
        Mailbox<SendRequestItem> box("Bench", capacity);
        std::thread consumer([&] {
            for (int i = 0; i < kItems; ++i)
                benchmark::DoNotOptimize(box.Pop());
        });
        for (int i = 0; i < kItems; ++i)
            box.Push(SendRequestItem{static_cast<SendRequestKind>(i), 5, 10, 0, 0});
        consumer.join();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(ProducerConsumer)->Arg(20)->Arg(1000)->Arg(25000)->UseRealTime();

// A full ring: every TryPush lands in the overflow list and every pop refills the ring from it.
void OverflowRefill(benchmark::State& state)
{
    Mailbox<SendRequestItem> box("Bench", 100);
    for (int i = 0; i < 100; ++i)
        box.Push(SendRequestItem{static_cast<SendRequestKind>(i), 0, 0, 0, 0});
    SendRequestItem out;
    for (auto _ : state) {
        box.TryPush(SendRequestItem{SendRequestKind::EnterProgMode, 0, 0, 0, 0});
        benchmark::DoNotOptimize(box.TryPop(out));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(OverflowRefill);

}  // namespace
