// The playground's worker: repairs each document the page sends, off the page's thread.
// Built into lib/vesk-worker.js after the package's layer, which gives it `vesk`.
//   page -> worker  { id, doc, options }          options by configuration name
//   worker -> page  { id, output, status, messages, milliseconds }
//                   { id, error, option }          an option the library refused
//                   { ready, version, platform }   once, when the module is loaded
self.onmessage = (event) => {
    const { id, doc, options } = event.data;
    const started = performance.now();
    try {
        const result = vesk.repair(doc, options);
        self.postMessage({ id, output: result.output, status: result.status, messages: result.messages,
                           milliseconds: performance.now() - started });
    } catch (e) {
        self.postMessage({ id, error: e.message, option: e instanceof vesk.VeskOptionError ? e.option : null });
    }
};
self.postMessage({ ready: true, version: vesk.version(), platform: vesk.platform() });
