// Glyphmill's core and notation library as WebAssembly (see index.js).

export type Unit = "bytes" | "utf16" | "codepoints";
export type Bytes = string | Uint8Array | ArrayBuffer | ArrayBufferView;

export interface EncodeOptions {
  /** What one code counts; the notation's default when absent. */
  unit?: Unit;
  /** Lines of about this many characters; 0 or absent: one line. */
  width?: number;
  /** Printable runs as the language's string literals. */
  literals?: boolean;
}

/** A notation's refusal, with where it stands. */
export class NotationError extends Error {
  /** The byte of the whole input. */
  readonly offset: number;
  /** From 1. */
  readonly line: number;
  /** From 1, in characters. */
  readonly column: number;
}

/** Every notation, the first unit its default. */
export function notations(): {name: string; units: Unit[]}[];

/** The notation of `data` (a string is its UTF-8): encode("abc") is "CHR$(97, 98, 99)". */
export function encode(data: Bytes, notation?: string, options?: EncodeOptions): string;

/** The bytes that `text` stands for; notation "auto" reads the one that reads it. */
export function decode(text: Bytes, notation?: string): Uint8Array;

/** What chr$'s lenient reading passes over: notes, then hints; [] for notation as written. */
export function decodeNotes(text: Bytes, max?: number): string[];

/** Text to notation in pieces split anywhere; finish() frees the converter. */
export class Encoder {
  constructor(notation?: string, options?: EncodeOptions);
  feed(data: Bytes): Uint8Array;
  finish(): Uint8Array;
  close(): void;
}

/** Notation back to bytes in pieces split anywhere. */
export class Decoder {
  constructor(notation?: string);
  feed(data: Bytes): Uint8Array;
  finish(): Uint8Array;
  close(): void;
  /** With "auto": the notation found, once decided. */
  readAs(): string | null;
}

/** A code expression found in source text. */
export interface Found {
  offset: number;
  endOffset: number;
  line: number;
  column: number;
  endLine: number;
  endColumn: number;
  notation: string;
  codes: number;
  /** What it decodes to. */
  bytes: Uint8Array;
  /** The same as a string, or null when it is not UTF-8. */
  text: string | null;
  /** It went on with something not constant; the rest is its constant part. */
  partial: boolean;
  cut: boolean;
}

/** The code expressions in `source`, as glyphmill-cli scan finds them. */
export function scan(source: Bytes, options?: {path?: string; all?: boolean}): Found[];
