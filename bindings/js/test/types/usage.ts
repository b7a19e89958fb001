// Uses of the package's declarations that must type-check, and misuses that must not
// (each @ts-expect-error fails the check when its line is accepted).
import vesk, { init, optionNames, platform, repair, version, VeskOptionError } from "../../index.js";
import type { Level, Message, Options, Result } from "../../index.js";

const text: Result<string> = repair("<p>x", { indent: "auto", indentSpaces: 4, "show-body-only": true, wrap: undefined });
const bytes: Result<Uint8Array> = repair(new Uint8Array([60, 112, 62]), { newInlineTags: ["foo", "bar"] });
const output: string = text.output;
const raw: Uint8Array = bytes.output;
const status: 0 | 1 | 2 = text.status;
const first: Message | undefined = text.messages[0];
const level: Level | undefined = first?.level;
const where: number = (first?.line ?? 0) + (first?.column ?? 0);
const options: Options = { accessibilityCheck: 3, language: "fr", "output-xhtml": true };
const names: string[] = optionNames();
const words: string = version() + platform();
const loaded: Promise<void> = init(new Uint8Array(0));
const same: typeof repair = vesk.repair;
try {
    repair("<p>", options);
} catch (e) {
    if (e instanceof VeskOptionError) console.log(e.option, e.value, e.message);
}

// @ts-expect-error a number is no document
repair(42);
// @ts-expect-error a string's output is a string
const wrong: Uint8Array = repair("<p>x").output;
// @ts-expect-error option values are texts, numbers, booleans or lists
repair("<p>x", { wrap: { width: 3 } });
// @ts-expect-error no such level
const noLevel: Level = "Fatal";

export { output, raw, status, level, where, names, words, loaded, same, wrong, noLevel };
