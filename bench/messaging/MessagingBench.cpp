// Messages posted by a worker thread (as the engine posts its task messages) and
// dispatched on the user-interface thread. Target: at least 100,000 messages/s.
#include "AppMessage.h"
#include "HandleTable.h"
#include "RZMessages.h"
#include "SyncEvent.h"

#include <QEventLoop>
#include <QWidget>
#include <atomic>
#include <benchmark/benchmark.h>
#include <functional>
#include <thread>

namespace {

// The receiving window: counts messages and ends the event loop at the batch's last.
class Sink : public QWidget {
public:
    // Registers the sink with the handle table, so posts addressed by handle reach it; the
    // destructor unregisters the same handle.
    Sink() : m_handle(HandleTable::Instance().RegisterWindow(this)) {}
    ~Sink() override { HandleTable::Instance().UnregisterWindow(m_handle); }
    uint32_t Handle() const { return m_handle; }

    // Must be called before each batch is posted, because customEvent compares the running count
    // with m_expected and quits m_loop at the match.
    void Expect(int64_t count, QEventLoop* loop)
    {
        m_received = 0;
        m_expected = count;
        m_loop = loop;
    }

protected:
    void customEvent(QEvent* event) override
    {
        // Only app messages are counted; any other custom event goes to the base handler.
        AppMessageEvent* message = AppMessageEvent::From(event);
        if (!message)
            return QWidget::customEvent(event);
        benchmark::DoNotOptimize(message->WParam());
        if (++m_received == m_expected)
            m_loop->quit();
    }

private:
    uint32_t m_handle;
    int64_t m_received = 0;
    int64_t m_expected = 0;
    QEventLoop* m_loop = nullptr;
};

// A worker that posts one batch each time it is told to.
class Poster {
public:
    explicit Poster(std::function<void(int64_t)> postOne) : m_postOne(std::move(postOne))
    {
        // The worker starts at once but blocks in Run on m_go until PostBatch or the destructor
        // signals it.
        m_thread = std::thread([this] { Run(); });
    }
    ~Poster()
    {
        // m_stop is set before m_go is signalled, so the woken worker sees it and returns, letting
        // join finish.
        m_stop = true;
        m_go.Set();
        m_thread.join();
    }
    void PostBatch(int64_t count)
    {
        // The count is stored before the signal, so the worker reads this batch's size.
        m_count = count;
        m_go.Set();
    }

private:
    void Run()
    {
        for (;;) {
            m_go.Wait();
            if (m_stop)
                return;
            for (int64_t i = 0; i < m_count; ++i)
                m_postOne(i);
        }
    }

    std::function<void(int64_t)> m_postOne;
    SyncEvent m_go;
    std::atomic<bool> m_stop{false};
    std::atomic<int64_t> m_count{0};
    std::thread m_thread;
};

void RunBatches(benchmark::State& state, Sink& sink, Poster& poster)
{
    const int64_t batch = state.range(0);
    for (auto _ : state) {
        QEventLoop loop;
        sink.Expect(batch, &loop);
        poster.PostBatch(batch);
        // exec blocks, dispatching events, until the sink has received the whole batch; for
        // example, a batch of 1000 over 5 iterations reports 5000 items.
        loop.exec();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}

void BM_PostToObjectFromWorker(benchmark::State& state)
{
    Sink sink;
    // The poster is declared after the sink, so it is destroyed first and its thread is joined
    // before the sink goes away.
    Poster poster([&](int64_t i) { PostAppMessage(&sink, WM_APP_TASK_CHECK, WPARAM(i), 0); });
    RunBatches(state, sink, poster);
}
BENCHMARK(BM_PostToObjectFromWorker)->Arg(1000)->UseRealTime();

// As the engine bridge posts: by window handle, with a drop handler.
void BM_PostToHandleWithDropHandlerFromWorker(benchmark::State& state)
{
    Sink sink;
    std::atomic<int> dropped{0};
    const uint32_t handle = sink.Handle();
    Poster poster([&](int64_t i) {
        PostAppMessage(handle, WM_APP_TASK_GETCOPYDATA, WPARAM(i), 0, [&dropped] { ++dropped; });
    });
    RunBatches(state, sink, poster);
    if (dropped != 0)
        state.SkipWithError("messages were dropped");
}
BENCHMARK(BM_PostToHandleWithDropHandlerFromWorker)->Arg(1000)->UseRealTime();

void BM_SendOnOwnerThread(benchmark::State& state)
{
    Sink sink;
    QEventLoop unused;
    // A count starting at zero never equals -1, so the unused loop is never quit.
    sink.Expect(-1, &unused);
    for (auto _ : state)
        benchmark::DoNotOptimize(SendAppMessage(&sink, WM_APP_KEY_EVENT, 0x10001, 10000));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendOnOwnerThread);

} // namespace
