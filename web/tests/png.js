// Small PNG files made for the tests: chunks added to a picture (colour
// chunks that a browser would honour when drawing it) and pictures of any
// size, written without a library.

import {deflateSync} from 'node:zlib';

const signature = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);

const crcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

export function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// `png` with `chunks` put right after its header chunk.
export function withChunks(png, chunks) {
  if (!png.subarray(0, 8).equals(signature)) throw new Error('not a PNG');
  const headerEnd = 8 + 8 + png.readUInt32BE(8) + 4;
  return Buffer.concat([png.subarray(0, headerEnd), ...chunks, png.subarray(headerEnd)]);
}

// A gamma of 1/1.0 and primaries far from sRGB's: a browser that honoured
// them would change nearly every pixel.
export function colourChunks() {
  const gamma = Buffer.alloc(4);
  gamma.writeUInt32BE(100000);
  const primaries = Buffer.alloc(32);
  [31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000].forEach((value, i) => primaries.writeUInt32BE(value, 4 * i));
  return [chunk('gAMA', gamma), chunk('cHRM', primaries)];
}

// PNG colour types by their samples per pixel: grey, grey and alpha, RGB, RGBA.
const colourTypes = {1: 0, 2: 4, 3: 2, 4: 6};

// A width x height picture of `channels` samples a pixel, `depth` (8 or 16)
// bits each; sample(x, y) gives a pixel's samples.
export function encodePng(width, height, channels, depth, sample) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([depth, colourTypes[channels], 0, 0, 0], 8);
  const bytes = depth / 8;
  const row = channels * bytes * width + 1;
  const raw = Buffer.alloc(row * height);
  for (let y = 0; y < height; y++) {
    let at = y * row + 1;
    for (let x = 0; x < width; x++) {
      for (const value of sample(x, y)) {
        if (bytes === 2) raw.writeUInt16BE(value, at);
        else raw[at] = value;
        at += bytes;
      }
    }
  }
  return Buffer.concat([signature, chunk('IHDR', header), chunk('IDAT', deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0))]);
}

// A width x height 8-bit RGB picture, each pixel from colour(x, y) = [r, g, b].
export function encodeRgb(width, height, colour) {
  return encodePng(width, height, 3, 8, colour);
}
