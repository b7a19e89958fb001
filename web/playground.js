// The playground page: the document and the options in, the repaired document and the
// messages out, repaired in a worker as the text changes.
//
// Everything shown of a document, given or repaired, goes into the page as text
// (textContent, a textarea's value): a shared link is someone else's input, and its markup
// must never become this page's markup. The preview is a frame sandboxed without scripts
// and without the page's origin.
//
// The address holds the case: #doc=<the document, percent-encoded>&name=value for each
// option that differs from its default, by its configuration name.
"use strict";

(() => {
    const $ = (id) => document.getElementById(id);
    const form = $("options");
    const input = $("input");
    const output = $("output");
    const messageList = $("messages");
    const status = $("status");
    const preview = $("preview");
    const showPreview = $("show-preview");

    const example = "<title>Example</title>\n<p>Hello <b>world\n<p>A <a href=\"page.html\">link</a>\n";
    // The panel's options with their defaults; "output" stands for output-html,
    // output-xhtml and output-xml, of which it sets one.
    const panel = { "indent": "no", "indent-spaces": "2", "wrap": "68", "output": "", "clean": "no",
                    "accessibility-check": "0", "show-body-only": "no", "language": "en" };
    const outputOptions = { html: "output-html", xhtml: "output-xhtml", xml: "output-xml" };
    // Longer documents are not put in the address (browsers cut addresses at about 2 MB).
    const MaxLinkedDocument = 100000;
    // The messages listed at most; the count says how many there were.
    const MaxListed = 2000;

    // ---- the state: the document, the panel and the further options ----

    function panelValue(name) {
        const field = form.elements[name];
        if (field.type === "checkbox") return field.checked ? "yes" : "no";
        return field.value;
    }

    function setPanelValue(name, value) {
        const field = form.elements[name];
        if (field.type === "checkbox") field.checked = value === "yes" || value === "true" || value === "1";
        else field.value = value;
        // A value the panel does not offer leaves a select empty: back to the default.
        if (field.tagName === "SELECT" && field.selectedIndex < 0) field.value = panel[name];
    }

    // The further options: "name: value" lines, blank lines and # comments left out.
    function moreOptions() {
        const options = [];
        for (const line of form.elements.more.value.split("\n")) {
            const text = line.trim();
            if (!text || text.startsWith("#")) continue;
            const colon = text.search(/[:=]/);
            if (colon < 0) options.push([text, "yes"]);
            else options.push([text.slice(0, colon).trim(), text.slice(colon + 1).trim()]);
        }
        return options;
    }

    // The options for the library, by configuration name.
    function options() {
        const result = {};
        for (const name of Object.keys(panel)) {
            const value = panelValue(name);
            if (name === "output") {
                if (value) result[outputOptions[value]] = "yes";
            } else if (value !== "") {
                result[name] = value;
            }
        }
        for (const [name, value] of moreOptions()) result[name] = value;
        return result;
    }

    // ---- the address ----

    function fragment() {
        const parts = [];
        if (input.value.length <= MaxLinkedDocument) parts.push("doc=" + encodeURIComponent(input.value));
        for (const name of Object.keys(panel)) {
            const value = panelValue(name);
            if (value === panel[name]) continue;
            if (name === "output") parts.push(encodeURIComponent(outputOptions[value]) + "=yes");
            else parts.push(encodeURIComponent(name) + "=" + encodeURIComponent(value));
        }
        for (const [name, value] of moreOptions())
            parts.push(encodeURIComponent(name) + "=" + encodeURIComponent(value));
        return "#" + parts.join("&");
    }

    function decode(text) {
        try {
            return decodeURIComponent(text);
        } catch {
            return text;  // a malformed escape is kept as it was written
        }
    }

    // Sets the document and the options from the address; false when it holds no case.
    function restore() {
        const hash = location.hash.slice(1);
        if (!hash) return false;
        for (const name of Object.keys(panel)) setPanelValue(name, panel[name]);
        const more = [];
        let doc = "";
        for (const part of hash.split("&")) {
            if (!part) continue;
            const equals = part.indexOf("=");
            const name = decode(equals < 0 ? part : part.slice(0, equals));
            const value = equals < 0 ? "yes" : decode(part.slice(equals + 1));
            if (name === "doc") doc = value;
            else if (name in panel && name !== "output") setPanelValue(name, value);
            else if (Object.values(outputOptions).includes(name) && value === "yes")
                setPanelValue("output", Object.keys(outputOptions).find((k) => outputOptions[k] === name));
            else more.push(name + ": " + value);
        }
        input.value = doc;
        form.elements.more.value = more.join("\n");
        return true;
    }

    let writtenHash = null;
    function record() {
        const hash = fragment();
        writtenHash = hash;
        if (location.hash !== hash) history.replaceState(null, "", hash);
        $("share").href = hash;
        $("share").title = input.value.length > MaxLinkedDocument
            ? "The document is too long for a link: the link holds the options only" : "";
    }

    // ---- the worker ----

    let worker = null;
    let nextId = 0;
    let shownId = 0;       // the request whose result is on the page
    let runningId = 0;     // the request the worker is working on, 0 when idle
    let waiting = null;    // the latest request made while the worker was busy
    let lastOutput = "";

    function startWorker() {
        if (typeof veskPlaygroundWorker !== "function") {
            showStatus("The WebAssembly module is not built: run bindings/js/build.sh.", "error");
            return;
        }
        // A worker from a blob of the function's own source: pages opened from a file may
        // start no worker from a file.
        const url = URL.createObjectURL(new Blob(["(" + veskPlaygroundWorker.toString() + ")()"],
                                                 { type: "text/javascript" }));
        worker = new Worker(url);
        worker.onmessage = (event) => {
            const reply = event.data;
            if (reply.ready) {
                URL.revokeObjectURL(url);
                $("version").textContent = reply.version + " for " + reply.platform;
                return;
            }
            runningId = 0;
            if (reply.id > shownId) show(reply);
            if (waiting) {
                const request = waiting;
                waiting = null;
                send(request);
            }
        };
        worker.onerror = (event) => {
            event.preventDefault();
            runningId = 0;
            showStatus("The worker failed: " + (event.message || "unknown error"), "error");
        };
    }

    function send(request) {
        runningId = request.id;
        worker.postMessage(request);
    }

    function repairNow() {
        record();
        if (!worker) return;
        const request = { id: ++nextId, doc: input.value, options: options() };
        showStatus("repairing\u2026", "busy");
        if (runningId) waiting = request;
        else send(request);
    }

    let timer = 0;
    function repairSoon() {
        clearTimeout(timer);
        timer = setTimeout(repairNow, 150);
    }

    // ---- showing a result ----

    function showStatus(text, kind) {
        status.textContent = text;
        status.className = kind || "";
    }

    function show(reply) {
        shownId = reply.id;
        if (reply.error) {
            showStatus(reply.error, "error");
            return;
        }
        lastOutput = reply.output;
        output.textContent = reply.output;
        if (!showPreview.checked) preview.removeAttribute("srcdoc");
        else preview.srcdoc = reply.output;
        listMessages(reply.messages);
        const count = (level) => reply.messages.filter((m) => m.level === level).length;
        const errors = count("Error");
        const warnings = count("Warning");
        let summary = errors + (errors === 1 ? " error, " : " errors, ") +
                      warnings + (warnings === 1 ? " warning" : " warnings");
        if (!reply.output && errors) summary += " (no output: force-output: yes writes it anyway)";
        showStatus(summary + " \u2014 " + Math.max(1, Math.round(reply.milliseconds)) + " ms",
                   errors ? "errors" : warnings ? "warnings" : "clean");
    }

    function listMessages(messages) {
        const list = document.createDocumentFragment();
        for (const message of messages.slice(0, MaxListed)) {
            const item = document.createElement("li");
            item.className = "level-" + String(message.level).toLowerCase();
            const where = message.line > 0 ? "line " + message.line + " column " + message.column + " - " : "";
            const label = where + message.level + ": " + message.text;
            if (message.line > 0) {
                const jump = document.createElement("button");
                jump.type = "button";
                jump.textContent = label;
                jump.dataset.line = message.line;
                jump.dataset.column = message.column;
                jump.title = message.key;
                item.appendChild(jump);
            } else {
                item.textContent = label;
            }
            list.appendChild(item);
        }
        if (messages.length > MaxListed) {
            const item = document.createElement("li");
            item.textContent = "\u2026 and " + (messages.length - MaxListed) + " more";
            list.appendChild(item);
        }
        messageList.replaceChildren(list);
    }

    // The offset in the editor's text of a line and column as the library counts them
    // (from 1, in characters).
    function offsetOf(text, line, column) {
        let at = 0;
        for (let n = 1; n < line; ++n) {
            const next = text.indexOf("\n", at);
            if (next < 0) return text.length;
            at = next + 1;
        }
        let end = text.indexOf("\n", at);
        if (end < 0) end = text.length;
        for (let c = 1; c < column && at < end; ++c) at += text.codePointAt(at) > 0xFFFF ? 2 : 1;
        return at;
    }

    function jumpTo(line, column) {
        const at = offsetOf(input.value, line, column);
        input.focus();
        input.setSelectionRange(at, at);
        const lineHeight = parseFloat(getComputedStyle(input).lineHeight) || 16;
        const top = (line - 1) * lineHeight;
        if (top < input.scrollTop || top > input.scrollTop + input.clientHeight - lineHeight)
            input.scrollTop = Math.max(0, top - input.clientHeight / 3);
    }

    function download() {
        const value = panelValue("output");
        const type = value === "xml" ? "application/xml" : value === "xhtml" ? "application/xhtml+xml" : "text/html";
        const extension = value === "xml" ? "xml" : value === "xhtml" ? "xhtml" : "html";
        const url = URL.createObjectURL(new Blob([lastOutput], { type: type + ";charset=utf-8" }));
        const link = document.createElement("a");
        link.href = url;
        link.download = "repaired." + extension;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(url), 1000);
    }

    // ---- wiring ----

    messageList.addEventListener("click", (event) => {
        const jump = event.target.closest("button[data-line]");
        if (jump) jumpTo(Number(jump.dataset.line), Number(jump.dataset.column));
    });
    input.addEventListener("input", repairSoon);
    form.addEventListener("input", repairSoon);
    form.addEventListener("submit", (event) => event.preventDefault());
    $("download").addEventListener("click", download);
    showPreview.addEventListener("change", () => {
        preview.hidden = !showPreview.checked;
        if (showPreview.checked) preview.srcdoc = lastOutput;
        else preview.removeAttribute("srcdoc");
    });
    window.addEventListener("hashchange", () => {
        if (location.hash === writtenHash) return;
        if (restore()) repairNow();
    });

    if (!restore()) input.value = example;
    startWorker();
    repairNow();
})();
