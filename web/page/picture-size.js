// A picture's size from its file's first bytes, before anything decodes
// it: a small file may claim a huge picture, and decoding that would cost
// the browser seconds and gigabytes before the size could be refused.

const u16be = (b, at) => (b[at] << 8) | b[at + 1];
const u16le = (b, at) => b[at] | (b[at + 1] << 8);
const u24le = (b, at) => b[at] | (b[at + 1] << 8) | (b[at + 2] << 16);
const u32be = (b, at) => ((b[at] << 24) >>> 0) + ((b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]);
const i32le = (b, at) => b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24);
const starts = (b, text, at = 0) => [...text].every((c, i) => b[at + i] === c.charCodeAt(0));

function png(b) {
  if (b.length < 24 || !starts(b, 'IHDR', 12)) return null;
  return {width: u32be(b, 16), height: u32be(b, 20)};
}

function gif(b) {
  return b.length < 10 ? null : {width: u16le(b, 6), height: u16le(b, 8)};
}

function bmp(b) {
  if (b.length < 26) return null;
  return {width: Math.abs(i32le(b, 18)), height: Math.abs(i32le(b, 22))};
}

function webp(b) {
  if (b.length < 30 || !starts(b, 'WEBP', 8)) return null;
  if (starts(b, 'VP8 ', 12)) return {width: u16le(b, 26) & 0x3fff, height: u16le(b, 28) & 0x3fff};
  if (starts(b, 'VP8L', 12)) {
    const bits = b[21] | (b[22] << 8) | (b[23] << 16) | (b[24] << 24);
    return {width: (bits & 0x3fff) + 1, height: ((bits >>> 14) & 0x3fff) + 1};
  }
  if (starts(b, 'VP8X', 12)) return {width: u24le(b, 24) + 1, height: u24le(b, 27) + 1};
  return null;
}

// The first frame header (SOF0 ... SOF15 but DHT, JPG and DAC) among the markers.
function jpeg(b) {
  let at = 2;
  while (at + 9 <= b.length) {
    if (b[at] !== 0xff) return null;
    const marker = b[at + 1];
    if (marker === 0xff) {
      at++;
      continue;
    }
    if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc) {
      return {width: u16be(b, at + 7), height: u16be(b, at + 5)};
    }
    if (marker === 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker === 0x01) {
      at += 2;
      continue;
    }
    at += 2 + u16be(b, at + 2);
  }
  return null;
}

const formats = [
  {magic: [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], read: png},
  {magic: [0xff, 0xd8, 0xff], read: jpeg},
  {magic: [0x47, 0x49, 0x46, 0x38], read: gif},
  {magic: [0x52, 0x49, 0x46, 0x46], read: webp},
  {magic: [0x42, 0x4d], read: bmp},
];

// {width, height} of the picture in the file `bytes`, or null when it is
// none of PNG, JPEG, GIF, WebP and BMP, or its header is cut.
export function pictureSize(bytes) {
  const format = formats.find(({magic}) => magic.every((byte, i) => bytes[i] === byte));
  return format ? format.read(bytes) : null;
}
