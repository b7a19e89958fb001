// Processing a batch of items on several threads with the results of processing them one
// after another with one document.
//
// How: the batch's document (the main document) processes the items in their turns; items
// are also processed ahead of their turn, on worker threads, each on a document of its own
// copied from a template (a copy of the main document). Such a document holds back its
// messages and writes (batch_recording.h). At an item's turn the main thread checks that
// the item started from the state the main document has at that turn, as far as the item
// read it: the options its read took, the declared tags and muted messages, and the state
// one input leaves to the next that it consulted (the class numbering, the form advice,
// the accessibility counter, and the CarriedRead bits for the rest). If it did, the held
// back messages and writes are replayed in order and the item's effects on that state are
// added to the main document; if not, the item is processed again on the main document.
// The last item always runs on the main document, which so ends with its tree and lexer.
// Whenever the main document drifts from the template, later items copy a fresh one.
#include "vesk/batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "config/option_state.h"
#include "core/block_pool.h"
#include "dictionaries/dictionary_state.h"
#include "document/batch_recording.h"
#include "document/document_creation.h"
#include "encoding/output_stream.h"
#include "lexer/lexer.h"
#include "platform/platform.h"
#include "printer/printer.h"
#include "tree/document_record.h"
#include "tree/node.h"

namespace vesk {

namespace {

// The accessAdvice bit that one input sets and a later one reads and clears.
constexpr uint32_t AnchorInFrameset = 0x40;

// A document ready to be copied, and how many workers are copying it now.
struct Template {
    Document* doc;
    unsigned copying;
};

// Fills a fresh document with everything of another that processing an input can see.
// Reads nothing but from, so that several threads can copy one template at once.
Document* copyDocument(const Document* from, BlockPool* pool, TreeSite* site = nullptr) {
    Allocator* backing = from->pool ? from->pool->backing : from->allocator;
    Document* doc = newDocumentRecord(backing, pool, site);
    copyOptionValues(doc, doc->options, from->options);
    copyOptionValues(doc, doc->snapshot, from->snapshot);
    copyDeclaredTags(doc, from);
    copyPriorityAttributes(doc, from);
    if (from->muteCount) {
        doc->muteList = static_cast<uint32_t*>(allocate(doc->allocator, from->muteCapacity * sizeof(uint32_t)));
        memcpy(doc->muteList, from->muteList, (from->muteCount + 1) * sizeof(uint32_t));
        doc->muteCount = from->muteCount;
        doc->muteCapacity = from->muteCapacity;
    }
    doc->counters = from->counters;
    doc->advice = from->advice;
    doc->styleClassCounter = from->styleClassCounter;
    doc->infosAtRead = from->infosAtRead;
    doc->declarationChanges = from->declarationChanges;
    doc->inputEncodingChosen = from->inputEncodingChosen;
    doc->reportFilter = from->reportFilter;
    doc->reportArgFilter = from->reportArgFilter;
    doc->messageCallback = from->messageCallback;
    doc->optionCallback = from->optionCallback;
    doc->docOptionCallback = from->docOptionCallback;
    doc->printProgressCallback = from->printProgressCallback;
    // Option changes are announced once, by the main document at the item's turn.
    doc->optionChangeCallback = nullptr;
    doc->appData = from->appData;
    doc->countersCarried = true;
    return doc;
}

// What an item processed ahead of its turn started from.
struct Start {
    OptionValue adjusted[OptionCount];  // the options as its read takes them; texts owned
    uint32_t declarationChanges;
    uint32_t muteCount;
    uint32_t classCounter;
    bool inputEncodingChosen;
    MessageCounters counters;
    AdviceFlags advice;
};

void noteStart(Document* doc, Start* start) {
    OptionValue adjusted[OptionCount];
    adjustedOptionValues(doc->options, adjusted);
    memset(static_cast<void*>(start->adjusted), 0, sizeof start->adjusted);
    copyOptionValues(doc, start->adjusted, adjusted);
    start->declarationChanges = doc->declarationChanges;
    start->muteCount = doc->muteCount;
    start->classCounter = doc->styleClassCounter;
    start->inputEncodingChosen = doc->inputEncodingChosen;
    start->counters = doc->counters;
    start->advice = doc->advice;
}

// Whether the options of a document, as a read takes them, are those given.
bool readsOptions(const Document* doc, const OptionValue* adjusted) {
    OptionValue own[OptionCount];
    adjustedOptionValues(doc->options, own);
    return optionValuesEqual(own, adjusted);
}

struct Item {
    Document* doc = nullptr;  // the document that processed it ahead of its turn
    Start* start = nullptr;   // made by that document's allocator, for the items under way only
    std::atomic<bool> done{false};  // processed ahead
};

// The threads meet without a lock in the common case. Workers claim items by moving
// nextItem on, no further than the window ahead of the turn; the turn waits on an item's
// done word only when the item is not done yet; once the turn is past an item, the worker
// that processed it releases its document, so that its memory goes back where it came
// from (the worker's share of the heap; the pools' chunks go to the batch's reservoir). A
// lock taken at every turn would let any worker that holds it when the system takes its
// core away stop the turns.
// Workers with nothing to do sleep until the signal count moves, which the turn moves (and
// wakes them) when a quarter of the window has come free, and when the batch ends. The locks
// below are taken only to go to sleep and to wake a sleeper.
class Batch {
public:
    Batch(Document* main, unsigned count, unsigned threads, const BatchCallbacks& callbacks)
        : main(main), count(count), ahead(count - 1), callbacks(callbacks), items(count - 1),
          heldBlocks(main->pool ? main->pool->backing : main->allocator) {
        workers = std::min(threads, ahead);
        // Far enough ahead that, while one worker takes an item ten times as long as most
        // (a large page among small ones), the others do not run out of items; what the
        // items waiting for their turn hold is small (their output and messages).
        window = 8 * workers + 16;
        if (main->pool) chunks = newChunkReservoir(main->pool->backing);
    }

    ~Batch() { releaseChunkReservoir(chunks); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    void run() {
        current = newTemplate();
        startWorkers();
        for (unsigned k = 0; k < count; ++k) {
            if (k < ahead && !threads.empty()) {
                takeTurn(k);
            } else {
                if (callbacks.prepare) callbacks.prepare(main, k, callbacks.data);
                processInTurn(k);
            }
        }
        stopWorkers();
        for (Template* t : templates) {
            releaseDocument(t->doc);
            delete t;
        }
    }

private:
    Document* main;
    unsigned count;
    unsigned ahead;  // items that may run ahead of their turn: all but the last
    BatchCallbacks callbacks;
    std::vector<Item> items;
    ReadGate gate;
    HeldBlockStore heldBlocks;  // of every recording; the documents all go before the batch does
    // The chunks of the pools of the documents processed ahead (but for their trees'): each
    // document is built in memory that a document before it touched rather than in fresh
    // pages, which threads asking for at once wait for each other to get.
    ChunkReservoir* chunks = nullptr;
    unsigned workers = 0;
    unsigned window = 0;  // how far ahead of the turn items may run
    std::vector<std::thread> threads;

    std::atomic<unsigned> nextItem{0};     // the next item to claim
    std::atomic<unsigned> turn{0};         // items whose turn is over
    std::atomic<unsigned> waitingFor{~0u}; // the item the turn waits for, if any
    std::atomic<unsigned> signal{0};       // moved on to wake sleeping workers
    std::atomic<unsigned> idle{0};         // workers asleep or about to be
    std::mutex sleepLock;
    std::condition_variable sleepers;      // workers: the signal count moved
    std::mutex readyLock;
    std::condition_variable ready;         // the turn: the item it waits for is done
    std::atomic<bool> stopping{false};
    unsigned wokenAt = 0;                  // the turn at which the workers were last woken

    // The templates, under the lock: a worker takes the current one for each item, the turn
    // makes a new one only when the main document has drifted from it.
    std::mutex lock;
    std::vector<Template*> templates;
    Template* current = nullptr;

    Template* newTemplate() {
        auto* t = new Template{copyDocument(main, nullptr), 0};
        std::lock_guard<std::mutex> guard(lock);
        templates.push_back(t);
        return t;
    }

    void startWorkers() {
        for (unsigned i = 0; i < workers; ++i) {
            try {
                threads.emplace_back([this] { workerLoop(); });
            } catch (const std::system_error&) {
                break;  // fewer threads; with none, every item runs in its turn
            }
        }
    }

    void stopWorkers() {
        stopping.store(true);
        wakeWorkers();
        for (std::thread& thread : threads) thread.join();
    }

    void wakeWorkers() {
        {
            std::lock_guard<std::mutex> guard(sleepLock);
            signal.fetch_add(1);
        }
        sleepers.notify_all();
    }

    // What a worker keeps between items.
    struct Worker {
        // The chunks of the worker's last tree, for the tree of its next item: a tree is
        // built in memory that this core has just touched, and still holds in its caches,
        // rather than in memory another core gave back (or in fresh pages).
        BlockPool* treeChunks = nullptr;
        // Where the tree links are distances, the region the worker's trees are built in,
        // one after another (the same memory, kept faulted in, for each).
        TreeSite* treeSite = nullptr;
        std::vector<unsigned> processed;  // its items whose documents are not released yet, in order
        size_t released = 0;              // of them
    };

    // The document of an item whose turn is over goes.
    static void releaseDone(Item& item) {
        Document* doc = item.doc;
        item.doc = nullptr;
        releaseOptionValues(doc, item.start->adjusted);
        release(doc->allocator, item.start);
        item.start = nullptr;
        releaseDocument(doc);
    }

    // Claims the next value of `next` below limit; false when there is none.
    static bool claim(std::atomic<unsigned>& next, unsigned limit, unsigned* claimed) {
        unsigned n = next.load();
        do {
            if (n >= limit) return false;
        } while (!next.compare_exchange_weak(n, n + 1));
        *claimed = n;
        return true;
    }

    // Releases the document of an item whose turn is over, or claims an item and processes
    // it ahead of its turn; false when there is nothing to do now.
    bool doSomething(Worker* w) {
        unsigned passed = std::min(turn.load(), ahead);
        if (w->released < w->processed.size() && w->processed[w->released] < passed) {
            releaseDone(items[w->processed[w->released++]]);
            if (w->released == w->processed.size()) {
                w->processed.clear();
                w->released = 0;
            }
            return true;
        }
        unsigned k;
        if (!claim(nextItem, std::min(ahead, passed + window), &k)) return false;
        Template* from;
        {
            std::lock_guard<std::mutex> guard(lock);
            from = current;
            ++from->copying;
        }
        BlockPool* pool = nullptr;
        if (chunks) {
            pool = newBlockPool(main->pool->backing);
            attachChunkReservoir(pool, chunks);
        }
        Document* doc = copyDocument(from->doc, pool, w->treeSite);
        {
            std::lock_guard<std::mutex> guard(lock);
            --from->copying;
        }
        if (w->treeChunks && doc->treePool) moveSpareChunks(doc->treePool, w->treeChunks);
        processAhead(k, doc);
        if (w->treeChunks && doc->treePool) moveSpareChunks(w->treeChunks, doc->treePool);
        w->processed.push_back(k);
        items[k].done.store(true);
        if (waitingFor.load() == k) {
            // The turn waits for this one, or is about to: once the lock is free it waits.
            { std::lock_guard<std::mutex> guard(readyLock); }
            ready.notify_one();
        }
        return true;
    }

    void workerLoop() {
        Worker w;
        if (main->pool) w.treeChunks = newBlockPool(main->pool->backing);
        Allocator* backing = main->pool ? main->pool->backing : main->allocator;
        w.treeSite = newTreeSite(backing);
        for (;;) {
            unsigned seen = signal.load();
            if (doSomething(&w)) continue;
            // At the end, once the documents of the last turns are released.
            if (stopping.load()) break;
            // Counted as asleep before looking once more, so that a turn that frees room
            // after the look also sees the count and wakes it.
            idle.fetch_add(1);
            if (!stopping.load() && !doSomething(&w)) {
                std::unique_lock<std::mutex> guard(sleepLock);
                sleepers.wait(guard, [&] { return signal.load() != seen; });
            }
            idle.fetch_sub(1);
        }
        releaseBlockPool(w.treeChunks);
        releaseTreeSite(backing, w.treeSite);
    }

    void processAhead(unsigned k, Document* doc) {
        startRecording(doc, &gate, &heldBlocks);
        if (callbacks.prepare) callbacks.prepare(doc, k, callbacks.data);
        items[k].start = static_cast<Start*>(allocate(doc->allocator, sizeof(Start)));
        noteStart(doc, items[k].start);
        callbacks.work(doc, k, callbacks.data);
        // What the turn needs is held back or counted: the lexer and the tree go now (the
        // lexer first: the tokens it holds are the tree's), and so do the recording's stream,
        // the printer and the message texts, so that the items waiting for their turn hold
        // no more than their output and messages, and the tree's chunks go back to the
        // worker for its next item. Memory a worker frees for its next item is memory its
        // share of the heap need not grow by, which every thread waits for.
        finishRecordingMessages(doc);
        freeLexer(doc, doc->lexer);
        doc->lexer = nullptr;
        releaseTree(doc);
        freePrinter(doc);
        release(doc->allocator, doc->spareMessageTexts);
        doc->spareMessageTexts = nullptr;
        items[k].doc = doc;
    }

    void processInTurn(unsigned k) {
        callbacks.work(main, k, callbacks.data);
        if (callbacks.commit) callbacks.commit(main, k, callbacks.data);
    }

    // Whether the item processed ahead started from what the main document holds now, in
    // everything it read, and left the options, declarations and mute list as a turn on
    // the main document would find them next.
    bool startedFromTheTurn(const Item& item) const {
        const Document* doc = item.doc;
        const Start& s = *item.start;
        const BatchRecording* r = doc->recording;
        uint32_t reads = doc->carriedReads;
        if (!r->readAnInput || r->mustRunInTurn || (reads & ReadBeforeOwnInput)) return false;
        if (!readsOptions(main, s.adjusted)) return false;
        if (main->declarationChanges != s.declarationChanges || doc->declarationChanges != s.declarationChanges) return false;
        if (main->muteCount != s.muteCount || doc->muteCount != s.muteCount) return false;
        if (main->inputEncodingChosen != s.inputEncodingChosen || doc->inputEncodingChosen != s.inputEncodingChosen)
            return false;
        if ((main->advice.accessAdvice & AnchorInFrameset) != (s.advice.accessAdvice & AnchorInFrameset)) return false;
        if ((reads & ReadClassCounter) && main->styleClassCounter != s.classCounter) return false;
        if ((reads & ReadFormAdvice) && (main->advice.formAdvice != 0) != (s.advice.formAdvice != 0)) return false;
        if ((reads & ReadAccessCount) && (main->counters.accessWarnings != 0) != (s.counters.accessWarnings != 0))
            return false;
        return filesReadAreUnchanged(doc);
    }

    // Adds what the item did to the state one input leaves to the next, then gives the
    // item's document the main document's totals, as the commit would see them on it.
    void takeOverEffects(Item& item) {
        Document* doc = item.doc;
        const Start& s = *item.start;
        copyOptionValues(main, main->options, doc->options);
        copyOptionValues(main, main->snapshot, doc->snapshot);

        MessageCounters& m = main->counters;
        const MessageCounters& d = doc->counters;
        m.configErrors += d.configErrors - s.counters.configErrors;
        m.accessWarnings += d.accessWarnings - s.counters.accessWarnings;
        m.infos += d.infos - s.counters.infos;
        m.documentMessages += d.documentMessages - s.counters.documentMessages;
        m.errors = d.errors;  // the item's read reset them
        m.warnings = d.warnings;
        main->infosAtRead = m.infos - (d.infos - doc->infosAtRead);

        // Advice only ever gains bits, except the one that a later input reads and clears,
        // which the item started from as the main document holds it.
        AdviceFlags& a = main->advice;
        const AdviceFlags& b = doc->advice;
        a.accessAdvice |= b.accessAdvice & ~s.advice.accessAdvice;
        a.accessAdvice = (a.accessAdvice & ~AnchorInFrameset) | (b.accessAdvice & AnchorInFrameset);
        a.layoutAdvice |= b.layoutAdvice & ~s.advice.layoutAdvice;
        a.charAdvice |= b.charAdvice & ~s.advice.charAdvice;
        a.formAdvice |= b.formAdvice & ~s.advice.formAdvice;
        a.footnoteAdvice |= b.footnoteAdvice & ~s.advice.footnoteAdvice;
        main->styleClassCounter += doc->styleClassCounter - s.classCounter;

        doc->counters = main->counters;
        doc->advice = main->advice;
        doc->styleClassCounter = main->styleClassCounter;
    }

    // Whether the main document differs from the current template in what items check.
    bool driftedFromTemplate() const {
        const Document* t = current->doc;
        OptionValue adjusted[OptionCount];
        adjustedOptionValues(t->options, adjusted);
        return !readsOptions(main, adjusted) || main->declarationChanges != t->declarationChanges ||
               main->muteCount != t->muteCount || main->styleClassCounter != t->styleClassCounter ||
               main->inputEncodingChosen != t->inputEncodingChosen ||
               (main->advice.formAdvice != 0) != (t->advice.formAdvice != 0) ||
               (main->counters.accessWarnings != 0) != (t->counters.accessWarnings != 0) ||
               (main->advice.accessAdvice & AnchorInFrameset) != (t->advice.accessAdvice & AnchorInFrameset);
    }

    void takeTurn(unsigned k) {
        Item& item = items[k];
        // Items run ahead are often done by their turn: the turn waits only for one that is
        // not (and the worker that finishes it wakes the turn only when it waits).
        if (!item.done.load()) {
            std::unique_lock<std::mutex> guard(readyLock);
            waitingFor.store(k);
            ready.wait(guard, [&] { return item.done.load(); });
            waitingFor.store(~0u);
        }
        if (callbacks.prepare) callbacks.prepare(main, k, callbacks.data);
        if (startedFromTheTurn(item)) {
            replayRecording(item.doc, main->messageStream);
            takeOverEffects(item);
            if (callbacks.commit) callbacks.commit(item.doc, k, callbacks.data);
        } else {
            processInTurn(k);
        }

        if (driftedFromTemplate()) {
            auto* fresh = new Template{copyDocument(main, nullptr), 0};
            std::vector<Template*> unused;
            {
                std::lock_guard<std::mutex> guard(lock);
                templates.push_back(fresh);
                current = fresh;
                // Templates no worker copies any more go now, so that a batch whose state
                // keeps moving does not pile them up.
                for (auto it = templates.begin(); it != templates.end();) {
                    if (*it != current && (*it)->copying == 0) {
                        unused.push_back(*it);
                        it = templates.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            for (Template* t : unused) {
                releaseDocument(t->doc);
                delete t;
            }
        }

        // From here on the workers may release the item's document. Sleeping workers wait
        // for room ahead; waking them for every turn would cost the turns a system call each,
        // so they are woken when a quarter of the window is free. The window is always
        // claimed far enough that the next turns' items are taken.
        turn.store(k + 1);
        if (k + 1 - wokenAt >= window / 4 && idle.load() > 0) {
            wokenAt = k + 1;
            wakeWorkers();
        }
    }
};

}  // namespace

int processBatch(Document* doc, unsigned count, unsigned threads, const BatchCallbacks* callbacks) {
    if (!doc || !callbacks || !callbacks->work || doc->recording) return StatusBadArgument;
    // Without threads (a WebAssembly build) every item runs in its turn on the caller's.
    if (threads <= 1 || count <= 1 || !platform::canStartThreads()) {
        for (unsigned k = 0; k < count; ++k) {
            if (callbacks->prepare) callbacks->prepare(doc, k, callbacks->data);
            callbacks->work(doc, k, callbacks->data);
            if (callbacks->commit) callbacks->commit(doc, k, callbacks->data);
        }
        return StatusOk;
    }
    Batch(doc, count, threads, *callbacks).run();
    return StatusOk;
}

unsigned availableCores() { return platform::availableCores(); }

}  // namespace vesk
