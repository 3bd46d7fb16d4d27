// Pictures to melt, as RGBA bytes of their samples as stored: no colour
// conversion and no premultiplied alpha, so that the melt starts from the
// very bytes vitrascope-render reads from the same file.

import {pictureSize} from './picture-size.js';
import {shortText} from './short-text.js';

export class PictureError extends Error {}

// The samples as stored: no colour conversion, no premultiplied alpha.
const DECODING = {colorSpaceConversion: 'none', premultiplyAlpha: 'none'};

// Decodes `blob` without converting its colours.
export async function decodePicture(blob) {
  try {
    return await createImageBitmap(blob, DECODING);
  } catch (error) {
    throw new PictureError('This picture cannot be read: it is not a picture this browser decodes.');
  }
}

// A picture: width x height RGBA bytes, top row first.
export class Picture {
  constructor(width, height, pixels) {
    this.width = width;
    this.height = height;
    this.pixels = pixels;
  }
}

// The samples of `source` through WebGL: a texture's bytes come back as
// they went in, alpha and all, where a 2D canvas would premultiply them
// (and lose the colour of every pixel that is not opaque). A picture
// larger than the largest texture goes through in tiles. Null where WebGL
// cannot take the picture.
async function webglSamples(source, width, height) {
  const canvas = new OffscreenCanvas(1, 1);
  const gl = canvas.getContext('webgl2');
  if (!gl) return null;
  try {
    const limit = gl.getParameter(gl.MAX_TEXTURE_SIZE);
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
    gl.bindFramebuffer(gl.FRAMEBUFFER, gl.createFramebuffer());
    const pixels = new Uint8ClampedArray(width * height * 4);
    for (let y = 0; y < height; y += limit) {
      for (let x = 0; x < width; x += limit) {
        const w = Math.min(limit, width - x);
        const h = Math.min(limit, height - y);
        const whole = w === width && h === height;
        const tile = whole ? source : await createImageBitmap(source, x, y, w, h, DECODING);
        try {
          if (!readTile(gl, tile, w, h, pixels, x, y, width)) return null;
        } finally {
          if (!whole) tile.close();
        }
      }
    }
    return pixels;
  } catch {
    return null;
  } finally {
    gl.getExtension('WEBGL_lose_context')?.loseContext();
  }
}

// One tile, w x h, into `pixels` (rows of `stride` pixels) at (x, y).
function readTile(gl, tile, w, h, pixels, x, y, stride) {
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, gl.RGBA, gl.UNSIGNED_BYTE, tile);
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D,
      gl.getParameter(gl.TEXTURE_BINDING_2D), 0);
  if (gl.checkFramebufferStatus(gl.FRAMEBUFFER) !== gl.FRAMEBUFFER_COMPLETE) return false;
  // Row 0 of the framebuffer is the texture's first row: the top one.
  gl.pixelStorei(gl.PACK_ROW_LENGTH, stride);
  gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, pixels, (y * stride + x) * 4);
  return gl.getError() === gl.NO_ERROR;
}

// The same through a 2D canvas: exact where every pixel is opaque, and
// null where one is not (its colour is lost there).
function canvasSamples(source, width, height) {
  try {
    const canvas = new OffscreenCanvas(width, height);
    const context = canvas.getContext('2d', {willReadFrequently: true});
    context.drawImage(source, 0, 0);
    const data = context.getImageData(0, 0, width, height).data;
    for (let i = 3; i < data.length; i += 4) {
      if (data[i] !== 255) throw new PictureError(INEXACT);
    }
    return data;
  } catch (error) {
    if (error instanceof PictureError) throw error;
    return null;
  }
}

const INEXACT = 'This picture has pixels that are not opaque, and without WebGL this browser cannot read ' +
    'their colours as stored, so its melt would not be exact: turn on hardware acceleration, or choose an ' +
    'opaque picture.';

// The picture `source` shows (an ImageBitmap, or a video showing a frame),
// width x height, made opaque: the melt takes the colours only, as
// vitrascope-render does. `refusal(width, height)` says (or promises)
// why a size cannot be melted.
export async function readPicture(source, width, height, refusal) {
  await checkSize(width, height, refusal);
  const data = (await webglSamples(source, width, height)) ?? canvasSamples(source, width, height);
  if (data === null || data.length !== width * height * 4) {
    throw new PictureError(`This picture (${width} × ${height}) is too large for this browser.`);
  }
  for (let i = 3; i < data.length; i += 4) data[i] = 255;
  return new Picture(width, height, data);
}

async function checkSize(width, height, refusal) {
  const reason = await refusal(width, height);
  if (reason !== null) {
    throw new PictureError(`This picture (${width} × ${height}) cannot be melted: ${reason}.`);
  }
}

// The picture in `blob` (a file chosen, dropped or fetched), its size
// taken from its header before it is decoded.
export async function blobPicture(blob, refusal) {
  const size = pictureSize(new Uint8Array(await blob.arrayBuffer()));
  if (size === null) {
    throw new PictureError('This picture cannot be read: it is not a PNG, JPEG, GIF, WebP or BMP picture.');
  }
  await checkSize(size.width, size.height, refusal);
  const bitmap = await decodePicture(blob);
  try {
    return await readPicture(bitmap, bitmap.width, bitmap.height, refusal);
  } finally {
    bitmap.close();
  }
}

// The picture at `url`, of the page's own site: a redirect to another
// site is not followed.
export async function fetchPicture(url, refusal) {
  const shown = shortText(url);
  let response;
  try {
    response = await fetch(url, {mode: 'same-origin', credentials: 'same-origin'});
  } catch {
    throw new PictureError(`The picture ${shown} cannot be fetched from this page's site.`);
  }
  if (!response.ok) {
    throw new PictureError(`The picture ${shown} cannot be fetched (HTTP ${response.status}).`);
  }
  return blobPicture(await response.blob(), refusal);
}

// Whether this browser can offer the screen to the page.
export function canCaptureScreen() {
  return Boolean(navigator.mediaDevices?.getDisplayMedia);
}

// One frame of the user's screen, through the browser's screen-capture prompt.
export async function captureScreen(refusal) {
  if (!canCaptureScreen()) {
    throw new PictureError('This browser offers no screen capture here (it needs a secure page: https or localhost).');
  }
  let stream;
  try {
    stream = await navigator.mediaDevices.getDisplayMedia({video: true, audio: false});
  } catch (error) {
    throw new PictureError(`The screen capture was refused (${error.name}).`);
  }
  try {
    const video = document.createElement('video');
    video.muted = true;
    video.srcObject = stream;
    await video.play();
    if (video.requestVideoFrameCallback) {
      await new Promise((resolve) => video.requestVideoFrameCallback(resolve));
    }
    if (video.videoWidth === 0 || video.videoHeight === 0) {
      throw new PictureError('The screen capture gave no picture.');
    }
    return await readPicture(video, video.videoWidth, video.videoHeight, refusal);
  } finally {
    for (const track of stream.getTracks()) track.stop();
  }
}
