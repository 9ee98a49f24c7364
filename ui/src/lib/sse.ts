// Incremental reader for a server-sent-event stream. Chunks may split anywhere: inside a
// field name, between "\r" and "\n", or inside a multi-byte character (the caller decodes
// with a streaming TextDecoder, so the last case never reaches this parser).

export type SseMessage = { event: string; data: string };

export class SseParser {
  private buffer = "";
  private eventName = "";
  private dataLines: string[] = [];
  private started = false;

  constructor(private readonly onMessage: (message: SseMessage) => void) {}

  push(chunk: string): void {
    if (!this.started && chunk.length > 0) {
      this.started = true;
      if (chunk.charCodeAt(0) === 0xfeff) chunk = chunk.slice(1);
    }
    this.buffer += chunk;
    let start = 0;
    for (;;) {
      const cr = this.buffer.indexOf("\r", start);
      const lf = this.buffer.indexOf("\n", start);
      if (cr === -1 && lf === -1) break;
      const end = cr === -1 ? lf : lf === -1 ? cr : Math.min(cr, lf);
      if (end === cr && end === this.buffer.length - 1) {
        // A "\r" at the very end may be the first half of "\r\n": wait for the next chunk.
        break;
      }
      const line = this.buffer.slice(start, end);
      start = end + (end === cr && this.buffer[end + 1] === "\n" ? 2 : 1);
      this.line(line);
    }
    this.buffer = this.buffer.slice(start);
  }

  /** The stream ended: a lone "\r" still pending ends its line; an unterminated event is dropped. */
  end(): void {
    if (this.buffer.endsWith("\r")) this.push("\n");
    this.buffer = "";
    this.eventName = "";
    this.dataLines = [];
  }

  private line(line: string): void {
    if (line === "") {
      if (this.dataLines.length > 0) {
        this.onMessage({ event: this.eventName || "message", data: this.dataLines.join("\n") });
      }
      this.eventName = "";
      this.dataLines = [];
      return;
    }
    if (line.startsWith(":")) return; // comment / keep-alive
    const colon = line.indexOf(":");
    const field = colon === -1 ? line : line.slice(0, colon);
    let value = colon === -1 ? "" : line.slice(colon + 1);
    if (value.startsWith(" ")) value = value.slice(1);
    if (field === "event") this.eventName = value;
    else if (field === "data") this.dataLines.push(value);
    // "id" and "retry" carry nothing this program uses.
  }
}
