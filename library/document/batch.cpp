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
Document* copyDocument(const Document* from, BlockPool* pool) {
    Allocator* backing = from->pool ? from->pool->backing : from->allocator;
    Document* doc = newDocumentRecord(backing, pool);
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
    std::atomic<bool> done{false};  // set under the lock; read without it by the turn first
};

class Batch {
public:
    Batch(Document* main, unsigned count, unsigned threads, const BatchCallbacks& callbacks)
        : main(main), count(count), ahead(count - 1), callbacks(callbacks), items(count - 1),
          heldBlocks(main->pool ? main->pool->backing : main->allocator) {
        workers = std::min(threads, ahead);
        window = 4 * workers + 8;
    }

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
    unsigned workers = 0;
    unsigned window = 0;  // how far ahead of the turn items may run

    std::mutex lock;
    std::condition_variable wake;   // workers: an item may be claimed, or the batch ends
    std::condition_variable ready;  // the main thread: an item is done
    std::vector<std::thread> threads;
    std::vector<Template*> templates;
    std::vector<Document*> finished;  // documents of items whose turn is over, to release
    // Pools of released documents: a new document takes one, with its memory already in
    // hand, instead of asking the system for fresh pages.
    std::vector<BlockPool*> sparePools;
    Template* current = nullptr;
    unsigned nextItem = 0;
    unsigned turn = 0;  // items whose turn is over
    unsigned idle = 0;  // workers waiting for an item
    unsigned wokenAt = 0;  // the turn at which idle workers were last woken
    bool stopping = false;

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
        {
            std::lock_guard<std::mutex> guard(lock);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& thread : threads) thread.join();
        for (Document* doc : finished) releaseDocument(doc);
        finished.clear();
        for (BlockPool* pool : sparePools) releaseBlockPool(pool);
        sparePools.clear();
    }

    void workerLoop() {
        // The chunks of the worker's last tree, for the tree of its next item: each tree is
        // built in memory the worker has touched before rather than in fresh pages, which
        // threads asking for at once wait for each other to get.
        BlockPool* treeChunks = main->pool ? newBlockPool(main->pool->backing) : nullptr;
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            if (!finished.empty()) {
                Document* doc = finished.back();
                finished.pop_back();
                guard.unlock();
                BlockPool* pool = releaseDocumentKeepingPool(doc);
                guard.lock();
                if (pool) sparePools.push_back(pool);
                continue;
            }
            if (stopping) break;
            if (nextItem < ahead && nextItem < turn + window) {
                unsigned k = nextItem++;
                Template* from = current;
                ++from->copying;
                BlockPool* pool = nullptr;
                if (!sparePools.empty()) {
                    pool = sparePools.back();
                    sparePools.pop_back();
                }
                guard.unlock();
                Document* doc = copyDocument(from->doc, pool);
                guard.lock();
                --from->copying;
                guard.unlock();
                processAhead(k, doc, treeChunks);
                guard.lock();
                items[k].done.store(true, std::memory_order_release);
                if (k == turn) ready.notify_one();  // the main thread waits for this one only
                continue;
            }
            ++idle;
            wake.wait(guard);
            --idle;
        }
        guard.unlock();
        releaseBlockPool(treeChunks);
    }

    void processAhead(unsigned k, Document* doc, BlockPool* treeChunks) {
        if (treeChunks && doc->treePool) moveSpareChunks(doc->treePool, treeChunks);
        startRecording(doc, &gate, &heldBlocks);
        if (callbacks.prepare) callbacks.prepare(doc, k, callbacks.data);
        items[k].start = static_cast<Start*>(allocate(doc->allocator, sizeof(Start)));
        noteStart(doc, items[k].start);
        callbacks.work(doc, k, callbacks.data);
        if (doc->messageStream) deliverOutputStream(doc->messageStream);
        // What the turn needs is held back or counted: the lexer and the tree go now (the
        // lexer first: the tokens it holds are the tree's), so that the items waiting for
        // their turn hold no more than their output, and the tree's chunks go back to the
        // worker for its next item.
        freeLexer(doc, doc->lexer);
        doc->lexer = nullptr;
        releaseTree(doc);
        if (treeChunks && doc->treePool) moveSpareChunks(treeChunks, doc->treePool);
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

    // Releasing a document (its whole tree) costs about as much as copying one: the workers
    // do it, between items, so that the turns are not held up by it.
    void releaseItem(Item& item) {
        releaseOptionValues(item.doc, item.start->adjusted);
        release(item.doc->allocator, item.start);
        item.start = nullptr;
        if (threads.empty()) {
            releaseDocument(item.doc);
        } else {
            std::lock_guard<std::mutex> guard(lock);
            finished.push_back(item.doc);
        }
        item.doc = nullptr;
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
        // Items run ahead are often done by their turn: look before taking the lock.
        if (!items[k].done.load(std::memory_order_acquire)) {
            std::unique_lock<std::mutex> guard(lock);
            ready.wait(guard, [&] { return items[k].done.load(std::memory_order_relaxed); });
        }
        Item& item = items[k];
        if (callbacks.prepare) callbacks.prepare(main, k, callbacks.data);
        if (startedFromTheTurn(item)) {
            replayRecording(item.doc, main->messageStream);
            takeOverEffects(item);
            if (callbacks.commit) callbacks.commit(item.doc, k, callbacks.data);
            releaseItem(item);
        } else {
            releaseItem(item);
            processInTurn(k);
        }

        Template* fresh = driftedFromTemplate() ? new Template{copyDocument(main, nullptr), 0} : nullptr;
        std::vector<Template*> unused;
        bool wakeOne = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            turn = k + 1;
            // Idle workers wait for room ahead; waking them for every turn would cost the
            // turns a system call each, so they are woken when a quarter of the window is free.
            // The window is always claimed far enough that the next turns' items are taken.
            wakeOne = idle > 0 && turn - wokenAt >= window / 4;
            if (wakeOne) wokenAt = turn;
            if (fresh) {
                templates.push_back(fresh);
                current = fresh;
            }
            // Templates no worker copies any more go now, so that a batch whose state keeps
            // moving does not pile them up.
            for (auto it = templates.begin(); it != templates.end();) {
                if (*it != current && (*it)->copying == 0) {
                    unused.push_back(*it);
                    it = templates.erase(it);
                } else {
                    ++it;
                }
            }
        }
        if (wakeOne) wake.notify_all();
        for (Template* t : unused) {
            releaseDocument(t->doc);
            delete t;
        }
    }
};

}  // namespace

int processBatch(Document* doc, unsigned count, unsigned threads, const BatchCallbacks* callbacks) {
    if (!doc || !callbacks || !callbacks->work || doc->recording) return StatusBadArgument;
    if (threads <= 1 || count <= 1) {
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
