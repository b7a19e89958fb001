// repair() and the rest of the package's interface, on small documents.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import * as esm from "../dist/vesk.mjs";
import { packageDir } from "./support.mjs";

const require = createRequire(import.meta.url);
const vesk = require("../dist/vesk.cjs");
const { repair, VeskOptionError } = vesk;

const broken = "<title>x</title><p>Hello <b>world";

test("a string comes back as a string, bytes as bytes, with the same document", () => {
    const text = repair(broken);
    const bytes = repair(new TextEncoder().encode(broken));
    const buffer = repair(new TextEncoder().encode(broken).buffer);
    assert.equal(typeof text.output, "string");
    assert.ok(bytes.output instanceof Uint8Array);
    assert.equal(new TextDecoder().decode(bytes.output), text.output);
    assert.deepEqual(buffer, bytes);
    assert.match(text.output, /<p>Hello <b>world<\/b><\/p>/);
    assert.throws(() => repair(42), TypeError);
    assert.throws(() => repair(broken, "indent"), TypeError);
});

test("messages carry key, level, line, column and text, and the status counts them", () => {
    const { status, messages } = repair("<p>one\n<p>two <b>three");
    assert.equal(status, 1);
    const missing = messages.find((m) => m.key === "MISSING_ENDTAG_FOR");
    assert.deepEqual({ ...missing, code: undefined },
                     { key: "MISSING_ENDTAG_FOR", level: "Warning", line: 2, column: 8, text: "missing </b>", code: undefined });
    assert.ok(messages.some((m) => m.level === "Info" && m.line === 0));

    const errors = repair("<p>x</q><foo>y");
    assert.equal(errors.status, 2);
    assert.equal(errors.output, "", "a document with errors is kept back");
    assert.ok(errors.messages.some((m) => m.level === "Error" && m.key === "UNKNOWN_ELEMENT"));
    assert.match(repair("<p>x</q><foo>y", { forceOutput: true }).output, /<p>x/);
    assert.equal(repair("<!DOCTYPE html><html lang=en><head><title>t</title></head><body><p>x</body></html>").status, 0);
});

test("the options the command's gates read decide which messages come back", () => {
    const keys = (options) => repair(broken, options).messages.map((m) => m.key);
    assert.ok(!keys({ mute: "MISSING_ENDTAG_FOR" }).includes("MISSING_ENDTAG_FOR"));
    assert.ok(!keys({ showWarnings: false }).some((k) => k === "MISSING_DOCTYPE" || k === "MISSING_ENDTAG_FOR"));
    // Asking for the text form changes nothing here: messages always come as records.
    assert.deepEqual(keys({ messageFormat: "text" }), keys({}));
});

test("options are named as in configuration files, in camelCase or with underscores", () => {
    const list = "<ul><li>one<li>two";
    const kebab = repair(list, { "indent": "auto", "indent-spaces": 3, "show-body-only": true });
    assert.match(kebab.output, /^<ul>\n {3}<li>one/);
    assert.deepEqual(repair(list, { indent: "auto", indentSpaces: 3, showBodyOnly: true }), kebab);
    assert.deepEqual(repair(list, { indent: "auto", indent_spaces: "3", show_body_only: "yes" }), kebab);
    assert.deepEqual(repair(list, { indent: "auto", indentSpaces: 3, showBodyOnly: true, wrap: undefined }), kebab);
    // A list of tags as an array.
    const declared = repair("<p>x<foo>y</foo>", { newInlineTags: ["foo", "bar"] });
    assert.ok(!declared.messages.some((m) => m.key === "UNKNOWN_ELEMENT"));
});

test("every option name has one camelCase spelling", () => {
    const names = vesk.optionNames();
    assert.ok(names.includes("indent-spaces") && names.includes("output-xhtml"));
    const squashed = names.map((n) => n.replace(/-/g, "").toLowerCase());
    assert.equal(new Set(squashed).size, names.length);
});

test("unknown options and bad values throw VeskOptionError, saying what the library said", () => {
    const refusal = (options) => {
        try {
            repair(broken, options);
        } catch (e) {
            return e;
        }
        assert.fail("no error for " + JSON.stringify(options));
    };
    const unknown = refusal({ frobnicate: 1 });
    assert.ok(unknown instanceof VeskOptionError && unknown instanceof Error);
    assert.equal(unknown.name, "VeskOptionError");
    assert.equal(unknown.option, "frobnicate");
    const bad = refusal({ wrap: -3 });
    assert.equal(bad.option, "wrap");
    assert.match(bad.message, /"wrap".*malformed argument/);
    for (const options of [{ indent: "banana" }, { wrap: null }, { wrap: {} }, { wrap: NaN }, { indent: "auto\0x" },
                           { doctypeMode: "html5" }, { language: "klingon" }, { language: 3 }])
        assert.ok(refusal(options) instanceof VeskOptionError, JSON.stringify(options));
});

test("the language is chosen for each call", () => {
    const first = (options) => repair(broken, options).messages[0].text;
    const english = first();
    assert.equal(english, "missing <!DOCTYPE> declaration");
    assert.notEqual(first({ language: "fr" }), english);
    assert.equal(first(), english, "the language of one call does not stay for the next");
    assert.equal(first({ language: "pt_BR" }), first({ language: "pt-br" }));
});

test("a string is read as Unicode whatever it declares, and comes back in the output encoding", () => {
    const text = "<meta charset=\"iso-8859-1\"><title>t</title><p>caf\u00e9 \u20ac \u4e2d";
    assert.match(repair(text).output, /caf\u00e9 \u20ac \u4e2d/);
    const latin1 = repair(text, { outputEncoding: "latin1" }).output;
    assert.match(latin1, /caf\u00e9 &euro; &#20013;|caf\u00e9 &#8364; &#20013;/);
    for (const encoding of ["utf8", "utf16", "utf16le", "utf16be", "win1252", "mac", "latin0"])
        assert.match(repair("<p>caf\u00e9 \u20ac", { outputEncoding: encoding, showBodyOnly: true }).output, /caf\u00e9 (\u20ac|&euro;)/,
                     encoding);
    // The characters windows-1252 puts at 0x80-0x9F.
    const quotes = "\u201Cquoted\u201D \u2013 \u0160\u0178\u2122";
    assert.match(repair("<p>" + quotes, { outputEncoding: "win1252" }).output, new RegExp(quotes));
});

test("every character of ibm858 comes back as itself", () => {
    const bytes = Uint8Array.from({ length: 128 }, (_, i) => 0x80 + i);
    // The library's own decoder says what the bytes are; the package must read its output
    // the same way.
    const decoded = repair(bytes, { inputEncoding: "ibm858", outputEncoding: "utf8", showBodyOnly: true, markup: true,
                                    quoteNbsp: false, preserveEntities: true });
    const characters = new TextDecoder().decode(decoded.output);
    const roundTrip = repair("<p>" + characters, { outputEncoding: "ibm858", showBodyOnly: true, quoteNbsp: false });
    assert.equal(roundTrip.output, repair("<p>" + characters, { showBodyOnly: true, quoteNbsp: false }).output);
});

test("bytes are read in the encoding they declare; one without a decoder here is reported", () => {
    const latin1 = Buffer.from("<meta charset=\"iso-8859-1\"><title>t</title><p>caf\xe9", "latin1");
    assert.match(new TextDecoder().decode(repair(latin1, { outputEncoding: "utf8" }).output), /caf\u00e9/);
    // Single-byte encodings have decoders of their own; a multi-byte one without a built-in
    // decoder needs the platform's converter, which the browser does not have.
    const arabic = Buffer.from("<meta charset=\"windows-1256\"><title>t</title><p>\xe1\xe2", "latin1");
    assert.match(new TextDecoder().decode(repair(arabic, { outputEncoding: "utf8" }).output), /\u0644\u00e2/);
    const korean = Buffer.from("<meta charset=\"euc-kr\"><title>t</title><p>\xb0\xa1", "latin1");
    const notConverted = repair(korean).messages.find((m) => m.key === "ENCODING_NOT_CONVERTED");
    assert.ok(notConverted, "the declared encoding is reported as not converted");
    assert.match(notConverted.text, /euc-kr/i);
});

test("bad input never breaks the module", () => {
    const garbage = Uint8Array.from({ length: 100000 }, (_, i) => (i * 7919 + 13) % 256);
    for (const input of ["<div>".repeat(200000), "<table><tr><td>".repeat(20000), "<svg>" + "<g>".repeat(100000), garbage, ""]) {
        const result = repair(input, { indent: "auto" });
        assert.ok([0, 1, 2].includes(result.status));
    }
    assert.equal(repair(broken).status, 1, "the module still works after them");
});

test("the module names its version and platform; CommonJS and ES modules are the same package", async () => {
    const { version } = JSON.parse(fs.readFileSync(path.join(packageDir, "package.json"), "utf8"));
    assert.equal(vesk.version(), version);
    assert.equal(vesk.platform(), "WebAssembly");
    assert.match(repair(broken).output, /HTML Vesk for HTML5 for WebAssembly version/);
    assert.equal(esm.repair, vesk.repair);
    assert.equal(esm.default, vesk);
    await esm.init();
});

test("the browser build loads through init() from bytes or a response, and says so before", async () => {
    const wasm = fs.readFileSync(path.join(packageDir, "dist/vesk.wasm"));
    const first = await import("../dist/vesk.browser.mjs?from=bytes");
    assert.throws(() => first.repair(broken), /await init\(\) first/);
    await first.init(wasm);
    assert.deepEqual(first.repair(broken), repair(broken));
    const second = await import("../dist/vesk.browser.mjs?from=response");
    await second.init(new Response(wasm, { headers: { "content-type": "application/wasm" } }));
    assert.deepEqual(second.repair(broken), repair(broken));
    const third = await import("../dist/vesk.browser.mjs?from=nothing");
    await assert.rejects(third.init(new Response("missing", { status: 404 })), /could not be loaded/);
});
