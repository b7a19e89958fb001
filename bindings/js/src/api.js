// The JavaScript face of the library: repair() with its options and messages, over the
// WebAssembly module vesk_wasm and the C interface it exports (vesk/capi.h).
//
// Each file of the package puts this body between the module's factory (createVeskWasm)
// and a loader for its environment, and calls makeVesk(createVeskWasm, loader), where the
// loader says how to find the module's bytes:
//   loader.sync()   the bytes (or a compiled WebAssembly.Module) at once, or null where
//                   that cannot be done (a browser's main thread must not compile a large
//                   module synchronously)
//   loader.source() what init() loads when it is given nothing: bytes, a Response, a URL
//
// Conventions of the layer: every document lives for one call and is released in it; the
// messages are the ones the command prints, read from the library's own json form, so that
// muting, show-warnings, quiet and the other gates apply as they do there.

// eslint-disable-next-line no-unused-vars
function makeVesk(createVeskWasm, loader) {
    "use strict";

    class VeskOptionError extends Error {
        constructor(message, option, value) {
            super(message);
            this.name = "VeskOptionError";
            this.option = option;
            this.value = value;
        }
    }

    const encoder = new TextEncoder();
    const utf8 = new TextDecoder("utf-8");
    const InternalCategory = 312;
    // The messages are read in the json form: a message-format given is checked like any
    // option, then set back.
    const MessageFormat = "message-format";
    // The language of the message texts, chosen for each call: English unless asked.
    const DefaultLanguage = "en";

    let wasm = null;          // the instantiated module, once loaded
    let loading = null;       // init()'s promise while it loads
    let optionIndex = null;   // option names without '-' and '_', in lower case -> name

    // ---- loading ----

    function start(instantiateWasm) {
        const module = { instantiateWasm };
        const ready = createVeskWasm(module);
        ready.catch(() => {});  // a failure is reported where it happens
        return { module, ready };
    }

    function instantiateNow(bytes) {
        const { module } = start((imports, receive) => {
            const compiled = bytes instanceof WebAssembly.Module ? bytes : new WebAssembly.Module(bytes);
            const instance = new WebAssembly.Instance(compiled, imports);
            receive(instance);
            return instance.exports;
        });
        return module;
    }

    async function instantiateFrom(source, imports) {
        source = await source;
        if (source instanceof WebAssembly.Module) return WebAssembly.instantiate(source, imports);
        if (typeof source === "string" || (typeof URL !== "undefined" && source instanceof URL))
            source = await fetch(source);
        if (typeof Response !== "undefined" && source instanceof Response) {
            if (!source.ok) throw new Error("vesk: the WebAssembly module could not be loaded (" + source.status + ")");
            if (typeof WebAssembly.instantiateStreaming === "function" &&
                (source.headers.get("content-type") || "").startsWith("application/wasm"))
                return (await WebAssembly.instantiateStreaming(source, imports)).instance;
            source = await source.arrayBuffer();
        }
        return (await WebAssembly.instantiate(source, imports)).instance;
    }

    // Loads the module: from what is given (bytes, a WebAssembly.Module, a Response, a URL
    // or a promise of one), else from where the package keeps it. Resolves once repair()
    // can be called; later calls resolve at once.
    function init(source) {
        if (wasm) return Promise.resolve();
        if (!loading) {
            loading = (async () => {
                if (source === undefined) {
                    const bytes = loader.sync ? loader.sync() : null;
                    if (bytes) {
                        wasm = instantiateNow(bytes);
                        return;
                    }
                    source = loader.source();
                }
                let fail;
                const failure = new Promise((resolve, reject) => { fail = reject; });
                const { module, ready } = start((imports, receive) => {
                    instantiateFrom(source, imports).then(receive, fail);
                    return {};
                });
                await Promise.race([ready, failure]);
                wasm = module;
            })().finally(() => { loading = null; });
        }
        return loading;
    }

    function module() {
        if (wasm) return wasm;
        const bytes = loader.sync ? loader.sync() : null;
        if (!bytes) throw new Error("vesk: the WebAssembly module is not loaded here yet: await init() first");
        wasm = instantiateNow(bytes);
        return wasm;
    }

    // ---- memory ----

    function text(m, pointer) {
        if (!pointer) return null;
        const heap = m.HEAPU8;
        let end = pointer;
        while (heap[end]) ++end;
        return utf8.decode(heap.subarray(pointer, end));
    }

    // Calls f with each text put in the module's memory, NUL-terminated, and frees them.
    function withTexts(m, texts, f) {
        const pointers = texts.map((t) => {
            const bytes = encoder.encode(t);
            const p = m._malloc(bytes.length + 1);
            m.HEAPU8.set(bytes, p);
            m.HEAPU8[p + bytes.length] = 0;
            return p;
        });
        try {
            return f(...pointers);
        } finally {
            pointers.forEach((p) => m._free(p));
        }
    }

    function bufferBytes(m, buffer) {
        const size = m._veskBufferSize(buffer);
        if (!size) return new Uint8Array(0);
        const at = m._veskBufferBytes(buffer);
        return m.HEAPU8.slice(at, at + size);
    }

    // ---- options ----

    function squash(name) {
        return name.replace(/[-_]/g, "").toLowerCase();
    }

    function catalogue(m) {
        const options = [];
        const iterator = m._malloc(4);
        try {
            m.HEAPU32[iterator >> 2] = m._veskFirstOption();
            while (m.HEAPU32[iterator >> 2]) {
                const option = m._veskNextOption(iterator);
                options.push({ name: text(m, m._veskOptionName(option)), internal: m._veskOptionCategory(option) === InternalCategory });
            }
        } finally {
            m._free(iterator);
        }
        return options;
    }

    // The configuration name of an option given as in configuration files, in camelCase
    // or with '_' for '-'; null for no option.
    function optionName(m, name) {
        if (!optionIndex) {
            optionIndex = new Map();
            for (const option of catalogue(m)) optionIndex.set(squash(option.name), option.name);
        }
        return optionIndex.get(squash(name)) || null;
    }

    function valueText(option, value) {
        if (value === true) return "yes";
        if (value === false) return "no";
        if (typeof value === "number" && Number.isFinite(value)) return String(value);
        if (typeof value === "string" && !value.includes("\0")) return value;
        if (Array.isArray(value) && value.every((v) => typeof v === "string" || typeof v === "number"))
            return value.join(", ");
        throw new VeskOptionError("bad value " + describe(value) + " for option \"" + option + "\"", option, value);
    }

    function describe(value) {
        if (typeof value === "string") return JSON.stringify(value);
        if (value === null || value === undefined || typeof value !== "object") return String(value);
        return Array.isArray(value) ? "array" : "object";
    }

    function selectLanguage(m, value) {
        const name = value === undefined ? DefaultLanguage : value;
        if (typeof name !== "string" || !name || name.includes("\0"))
            throw new VeskOptionError("bad value " + describe(value) + " for option \"language\"", "language", value);
        const selected = withTexts(m, [name], (p) => m._veskSelectLanguage(p));
        if (!selected) throw new VeskOptionError("unknown language " + describe(value), "language", value);
    }

    // The messages the library wrote into the buffer since it was last cleared.
    function messagesOf(m, buffer) {
        const lines = utf8.decode(bufferBytes(m, buffer)).split("\n");
        const messages = [];
        for (const line of lines) {
            if (!line) continue;
            const record = JSON.parse(line);
            if (typeof record.key !== "string") continue;  // a document's counts
            messages.push({ key: record.key, level: record.level, line: record.line, column: record.column,
                            text: record.message, code: record.code });
        }
        return messages;
    }

    function setOption(m, doc, messages, given, value) {
        const name = optionName(m, given);
        if (!name) throw new VeskOptionError("unknown option \"" + given + "\"", given, value);
        const option = withTexts(m, [name], (p) => m._veskOptionByName(p));
        if (m._veskOptionIsReadOnly(option))
            throw new VeskOptionError("option \"" + name + "\" cannot be set", name, value);
        const valueString = valueText(name, value);
        m._veskBufferClear(messages);
        const accepted = withTexts(m, [name, valueString], (n, v) => m._veskOptSetValue(doc, n, v));
        const said = messagesOf(m, messages).map((message) => message.text);
        m._veskBufferClear(messages);
        if (!accepted) {
            const detail = said.length ? ": " + said.join("; ") : "";
            throw new VeskOptionError("bad value " + describe(valueString) + " for option \"" + name + "\"" + detail,
                                      name, value);
        }
        if (name === MessageFormat) setRaw(m, doc, MessageFormat, "json");
    }

    function setRaw(m, doc, name, value) {
        withTexts(m, [name, value], (n, v) => m._veskOptSetValue(doc, n, v));
    }

    // ---- output text ----

    // The labels under which TextDecoder reads what the library writes in each encoding.
    // A text given as input is handed over as UTF-8, so raw output is UTF-8 as well.
    const decoderLabels = {
        raw: "utf-8", ascii: "utf-8", utf8: "utf-8", latin0: "iso-8859-15", mac: "macintosh", utf16le: "utf-16le", utf16be: "utf-16be", big5: "big5", shiftjis: "shift_jis",
        iso2022: "iso-2022-jp",
    };

    function decodeOutput(bytes, encoding) {
        if (encoding === "latin1") return singleBytes(bytes, null);
        if (encoding === "ibm858") return singleBytes(bytes, IBM858_HIGH_HALF);
        if (encoding === "win1252") return singleBytes(bytes, WIN1252_HIGH_HALF);
        if (encoding === "utf16") {
            const littleEndian = bytes.length >= 2 && bytes[0] === 0xFF && bytes[1] === 0xFE;
            return new TextDecoder(littleEndian ? "utf-16le" : "utf-16be").decode(bytes);
        }
        return new TextDecoder(decoderLabels[encoding] || "utf-8").decode(bytes);
    }

    function singleBytes(bytes, highHalf) {
        let out = "";
        for (let i = 0; i < bytes.length; i += 8192) {
            const chunk = bytes.subarray(i, i + 8192);
            const codes = highHalf ? Array.from(chunk, (b) => (b < 0x80 ? b : highHalf[b - 0x80])) : chunk;
            out += String.fromCharCode.apply(null, codes);
        }
        return out;
    }

    // What the library writes for bytes 0x80-0xFF in ibm858, which TextDecoder lacks.
    const IBM858_HIGH_HALF = Array.from(
        "\u00C7\u00FC\u00E9\u00E2\u00E4\u00E0\u00E5\u00E7\u00EA\u00EB\u00E8\u00EF\u00EE\u00EC\u00C4\u00C5" +
        "\u00C9\u00E6\u00C6\u00F4\u00F6\u00F2\u00FB\u00F9\u00FF\u00D6\u00DC\u00F8\u00A3\u00D8\u00D7\u0192" +
        "\u00E1\u00ED\u00F3\u00FA\u00F1\u00D1\u00AA\u00BA\u00BF\u00AE\u00AC\u00BD\u00BC\u00A1\u00AB\u00BB" +
        "\u2591\u2592\u2593\u2502\u2524\u00C1\u00C2\u00C0\u00A9\u2563\u2551\u2557\u255D\u00A2\u00A5\u2510" +
        "\u2514\u2534\u252C\u251C\u2500\u253C\u00E3\u00C3\u255A\u2554\u2569\u2566\u2560\u2550\u256C\u00A4" +
        "\u00F0\u00D0\u00CA\u00CB\u00C8\u20AC\u00CD\u00CE\u00CF\u2518\u250C\u2588\u2584\u00A6\u00CC\u2580" +
        "\u00D3\u00DF\u00D4\u00D2\u00F5\u00D5\u00B5\u00FE\u00DE\u00DA\u00DB\u00D9\u00FD\u00DD\u00AF\u00B4" +
        "\u00AD\u00B1\u2017\u00BE\u00B6\u00A7\u00F7\u00B8\u00B0\u00A8\u00B7\u00B9\u00B3\u00B2\u25A0\u00A0",
        (c) => c.charCodeAt(0));

    // The same for windows-1252 (node before 23 reads 0x80-0x9F as ISO-8859-1 does): the
    // five bytes the code page leaves undefined stand for the C1 controls of their value.
    const WIN1252_HIGH_HALF = Array.from(
        "\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F" +
        "\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178",
        (c) => c.charCodeAt(0)).concat(Array.from({ length: 96 }, (_, i) => 0xA0 + i));

    // ---- the public operations ----

    // Repairs one document: input is a string (the output is then a string) or bytes, a
    // Uint8Array or ArrayBuffer (the output is then a Uint8Array in output-encoding).
    function repair(input, options) {
        let bytes;
        const asText = typeof input === "string";
        if (asText) bytes = encoder.encode(input);
        else if (input instanceof Uint8Array) bytes = input;
        else if (input instanceof ArrayBuffer) bytes = new Uint8Array(input);
        else throw new TypeError("vesk.repair: the input must be a string or a Uint8Array");
        if (options !== undefined && (options === null || typeof options !== "object" || Array.isArray(options)))
            throw new TypeError("vesk.repair: the options must be an object");

        const m = module();
        const doc = m._veskCreate();
        const messages = m._veskBufferCreate();
        const output = m._veskBufferCreate();
        let data = 0;
        try {
            m._veskSetMessageBuffer(doc, messages);
            setRaw(m, doc, MessageFormat, "json");
            // The language first, so that what the options say is said in it.
            const given = Object.entries(options || {}).filter(([, value]) => value !== undefined);
            const language = given.filter(([name]) => squash(name) === "language").pop();
            selectLanguage(m, language && language[1]);
            for (const [name, value] of given)
                if (squash(name) !== "language") setOption(m, doc, messages, name, value);
            // A string is Unicode: whatever the options say, it reaches the library as UTF-8.
            if (asText) setRaw(m, doc, "input-encoding", "utf8");

            data = m._malloc(bytes.length || 1);
            m.HEAPU8.set(bytes, data);
            const status = m._veskJsRepair(doc, data, bytes.length, output);
            if (status < 0) throw new Error("vesk: the document could not be read or written (status " + status + ")");
            const result = bufferBytes(m, output);
            const encoding = asText ? text(m, m._veskOptGetEncodingName(doc, withTexts(m, ["output-encoding"],
                                                                                         (p) => m._veskOptionIdByName(p)))) : null;
            return {
                output: asText ? decodeOutput(result, encoding) : result,
                status,
                messages: messagesOf(m, messages),
            };
        } catch (e) {
            // A failure inside the module (out of memory, too deep a recursion) leaves it in
            // no state to go on with: the next call starts a fresh one.
            if (!(e instanceof VeskOptionError) && !(e instanceof TypeError)) wasm = null;
            throw e;
        } finally {
            if (wasm === m) {
                if (data) m._free(data);
                m._veskRelease(doc);
                m._veskBufferRelease(messages);
                m._veskBufferRelease(output);
            }
        }
    }

    // The names of the options, as configuration files spell them, in catalogue order.
    function optionNames() {
        return catalogue(module()).filter((option) => !option.internal).map((option) => option.name);
    }

    // The library's version, "5.6.0".
    function version() {
        return text(module(), module()._veskLibraryVersion());
    }

    // The word the version line and the generator meta use for the platform.
    function platform() {
        return text(module(), module()._veskPlatformName());
    }

    return { repair, init, optionNames, version, platform, VeskOptionError };
}
