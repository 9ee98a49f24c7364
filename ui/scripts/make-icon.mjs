// Draws the application icon (ui/public/tavorin.png): a 1024 × 1024 RGBA PNG with a
// rounded teal tile and a white "T". Run with `node scripts/make-icon.mjs`; the output is
// committed, so the build does not need this script.
import { writeFileSync } from "node:fs";
import { deflateSync } from "node:zlib";

const SIZE = 1024;

function roundedBox(x, y, cx, cy, hw, hh, r) {
  // Signed distance to a rounded rectangle centred at (cx, cy).
  const qx = Math.abs(x - cx) - hw + r;
  const qy = Math.abs(y - cy) - hh + r;
  const outside = Math.hypot(Math.max(qx, 0), Math.max(qy, 0));
  return outside + Math.min(Math.max(qx, qy), 0) - r;
}

const coverage = (d) => Math.min(1, Math.max(0, 0.5 - d));

const rows = [];
for (let y = 0; y < SIZE; y++) {
  const row = Buffer.alloc(1 + SIZE * 4); // filter byte 0, then RGBA
  for (let x = 0; x < SIZE; x++) {
    const px = x + 0.5;
    const py = y + 0.5;
    const tile = coverage(roundedBox(px, py, 512, 512, 472, 472, 200));
    const bar = roundedBox(px, py, 512, 330, 290, 62, 40);
    const stem = roundedBox(px, py, 512, 560, 66, 260, 40);
    const glyph = coverage(Math.min(bar, stem));
    // Vertical gradient from a light to a deep teal.
    const t = y / SIZE;
    const bg = [Math.round(20 + 10 * (1 - t)), Math.round(148 - 50 * t), Math.round(136 - 30 * t)];
    const o = 1 + x * 4;
    for (let c = 0; c < 3; c++) row[o + c] = Math.round(bg[c] * (1 - glyph) + 255 * glyph);
    row[o + 3] = Math.round(255 * tile);
  }
  rows.push(row);
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

const ihdr = Buffer.alloc(13);
ihdr.writeUInt32BE(SIZE, 0);
ihdr.writeUInt32BE(SIZE, 4);
ihdr[8] = 8; // bit depth
ihdr[9] = 6; // colour type RGBA
const png = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  chunk("IHDR", ihdr),
  chunk("IDAT", deflateSync(Buffer.concat(rows), { level: 9 })),
  chunk("IEND", Buffer.alloc(0)),
]);

const out = new URL("../public/tavorin.png", import.meta.url);
writeFileSync(out, png);
console.log(`wrote ${out.pathname} (${png.length} bytes)`);
