// Types of the vesk package: repair, clean and pretty-print HTML, XHTML and XML.

/** An option's value: a text as in a configuration file, a number, a boolean (true for
 *  "yes", false for "no") or a list (tag lists), joined with ", ". */
export type OptionValue = string | number | boolean | ReadonlyArray<string | number>;

/** Options by the names of configuration files ("indent-spaces"), in camelCase
 *  (indentSpaces) or with "_" for "-" (indent_spaces). An undefined value is left out.
 *  "language" chooses the language of the messages ("en", "fr", "pt_BR", ...) for the call. */
export interface Options {
    indent?: boolean | "auto" | "yes" | "no";
    indentSpaces?: number;
    wrap?: number;
    outputXhtml?: boolean;
    outputXml?: boolean;
    outputHtml?: boolean;
    clean?: boolean;
    accessibilityCheck?: 0 | 1 | 2 | 3 | string;
    showBodyOnly?: boolean | "auto" | "yes" | "no";
    forceOutput?: boolean;
    language?: string;
    [name: string]: OptionValue | undefined;
}

/** The level of a message, as the command's json messages name it. */
export type Level = "Info" | "Warning" | "Config" | "Access" | "Error" | "Document" | "Panic";

export interface Message {
    /** The message's stable name, "MISSING_ENDTAG_FOR" and so on. */
    key: string;
    level: Level;
    /** Where in the input, counted from 1; 0 and 0 for a message about the whole document. */
    line: number;
    column: number;
    /** The message in the chosen language. */
    text: string;
    /** The message's number. */
    code: number;
}

export interface Result<Output> {
    /** The repaired document: a string for a string, bytes in output-encoding for bytes;
     *  empty when errors keep it back (force-output writes it anyway). */
    output: Output;
    /** As the command's exit status for the document: 2 errors, 1 warnings or accessibility findings, 0 neither. */
    status: 0 | 1 | 2;
    /** The messages the command would print, in order. */
    messages: Message[];
}

/** Repairs one document. A string is read as Unicode (whatever input-encoding says) and
 *  the output comes back as a string; bytes are read as the options and the document say.
 *  Throws VeskOptionError for an unknown option or a value the option does not accept. */
export function repair(input: string, options?: Options): Result<string>;
export function repair(input: Uint8Array | ArrayBuffer, options?: Options): Result<Uint8Array>;

/** Loads the WebAssembly module: from what is given, else from beside the package's file.
 *  In node repair() loads it by itself; in browsers await init() first. */
export function init(wasm?: BufferSource | WebAssembly.Module | Response | URL | string |
                     PromiseLike<BufferSource | WebAssembly.Module | Response>): Promise<void>;

/** The option names, as configuration files spell them, in catalogue order. */
export function optionNames(): string[];

/** The library's version, "5.6.0". */
export function version(): string;

/** The platform word of the build, "WebAssembly". */
export function platform(): string;

export class VeskOptionError extends Error {
    readonly name: "VeskOptionError";
    /** The option as given (its configuration name once it is known). */
    readonly option: string;
    readonly value: unknown;
}

declare const vesk: {
    repair: typeof repair;
    init: typeof init;
    optionNames: typeof optionNames;
    version: typeof version;
    platform: typeof platform;
    VeskOptionError: typeof VeskOptionError;
};
export default vesk;
