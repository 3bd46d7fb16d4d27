"""The table bench/run prints: each figure beside its baseline, the ratio,
and the target it is held to.

    report.py WORK_DIR BUILD_LABEL REPETITIONS RUNS SIZE...

WORK_DIR holds bench-WxH.json (Google Benchmark's output, medians) and
runs-WxH.txt (one full-screen run a line: start-to-first-frame ms, frames
per second, mouse-move-to-exit ms, peak resident KiB, mouse-move-to-window-
gone ms), and runs-baseline-WxH.txt, the same of a baseline saver, when
one ran beside ours.
"""
import json
import os
import statistics
import sys

KERNELS = ["medium", "glasse", "black Screen", "hyper zarb", "black & with glasse", "cyclic",
           "zarb on deep see", "marbre"]
MIB = 1024 * 1024


def medians(path):
    with open(path) as file:
        data = json.load(file)
    figures = {}
    for entry in data["benchmarks"]:
        if "error_occurred" in entry:
            continue
        # One repetition has no aggregates: its own figures stand.
        if entry.get("aggregate_name") == "median" or entry["run_type"] == "iteration":
            figures.setdefault(entry["run_name"], entry)
            if entry.get("aggregate_name") == "median":
                figures[entry["run_name"]] = entry
    return figures


def ns_per_item(entry):
    return 1e9 / entry["items_per_second"]


def ms(entry):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry["time_unit"]]
    return entry["real_time"] * scale


def verdict(ratio, target):
    return "ok" if ratio <= target else "MISSED"


def dib_stride(width):
    return (3 * width + 3) // 4 * 4


def run_medians(path):
    with open(path) as file:
        samples = [[float(value) for value in line.split()] for line in file if line.strip()]
    return [statistics.median(column) for column in zip(*samples)]


def size_section(work, size, runs):
    width, height = (int(part) for part in size.split("x"))
    figures = medians(f"{work}/bench-{size}.json")
    lines = [f"== {size} =="]

    loads = ns_per_item(figures[f"BM_TenRandomByteLoads/{width}/{height}"])
    generator = ns_per_item(figures["BM_GeneratorOnly"])
    lines.append(f"effect steps, ns per step; baselines: ten random byte loads {loads:.1f} ns, "
                 f"the generator alone (two draws) {generator:.1f} ns; target <= 1.5x the loads")
    lines.append(f"  {'kernel':<24}{'plus':>8}{'ratio':>8}{'block':>8}{'ratio':>8}"
                 f"{'in surface: plus':>20}{'block':>8}")
    worst = 0.0
    for effect, name in enumerate(KERNELS):
        row = f"  {effect} {name:<22}"
        for full in (0, 1):
            step = ns_per_item(figures[f"BM_RunEffectSteps/{width}/{height}/{effect}/{full}"])
            worst = max(worst, step / loads)
            row += f"{step:>8.1f}{step / loads:>7.2f}x"
        for full in (0, 1):
            step = ns_per_item(figures[f"BM_RunEffectStepsInSurface/{width}/{height}/{effect}/{full}"])
            row += f"{step:>20.1f}" if full == 0 else f"{step:>8.1f}"
        lines.append(row)
    lines.append(f"  worst ratio {worst:.2f}x: {verdict(worst, 1.5)}")
    reference = [ns_per_item(figures[f"BM_EffectStep/{width}/{height}/0/{full}"]) for full in (0, 1)]
    lines.append(f"  one EffectStep call at a time (the reference, effect 0): plus {reference[0]:.1f} ns,"
                 f" block {reference[1]:.1f} ns")

    put = ms(figures["BM_BareShmPut/real_time"])
    queued_entry = figures.get("BM_BareShmPutQueued/real_time")
    get = ms(figures["BM_BareShmGet/real_time"])
    present = ms(figures["BM_Present/real_time"])
    capture = ms(figures["BM_Capture/real_time"])
    frame_entry = figures["BM_Frame/real_time"]
    frame = ms(frame_entry)
    lines.append("transfers on Xvfb, ms; baselines: bare full-screen XShmPutImage + XSync "
                 f"{put:.2f} ms, bare XShmGetImage of the root {get:.2f} ms")
    lines.append(f"  {'':<40}{'ms':>8}{'ratio':>9}  target")
    lines.append(f"  {'CMyScreenImage::Present':<40}{present:>8.2f}{present / put:>8.2f}x  (put)")
    lines.append(f"  {'CMyScreenImage::Capture':<40}{capture:>8.2f}{capture / get:>8.2f}x  "
                 f"<= 1.3x get: {verdict(capture / get, 1.3)}")
    lines.append(f"  {'frame: 5000 steps + present':<40}{frame:>8.2f}{frame / put:>8.2f}x  "
                 f"<= 1.1x put: {verdict(frame / put, 1.1)}")
    if queued_entry is not None:
        queued = ms(queued_entry)
        lines.append(f"  {'bare: two images, each put queued':<40}{queued:>8.2f}{queued / put:>8.2f}x  "
                     f"(the frame: {frame / queued:.2f}x of it)")
    lines.append(f"    on the made-up desktop; of which steps {frame_entry['steps_ms']:.2f} ms, "
                 f"present (with the replay into the other surface) "
                 f"{frame_entry['present_ms']:.2f} ms")
    black_entry = figures.get("BM_FrameOnBlack/real_time")
    if black_entry is not None:
        black = ms(black_entry)
        lines.append(f"  {'the same frame on a black root':<40}{black:>8.2f}{black / put:>8.2f}x  "
                     f"(for comparison only)")

    start, fps, exit_ms, peak_kib, gone_ms = run_medians(f"{work}/runs-{size}.txt")
    frame_ms = 1000.0 / fps if fps > 0 else float("inf")
    pictures = dib_stride(width) * height + 4 * width * height
    memory_target = 1.2 * pictures + 16 * MIB
    peak = peak_kib * 1024
    lines.append(f"full-screen runs (/s, defaults), median of {runs}:")
    lines.append(f"  {fps:.0f} frames/s ({frame_ms:.2f} ms a frame)")
    start_line = f"  start to first frame {start:.1f} ms"
    if size == "1920x1080":
        start_line += f"  (target <= 100 ms: {verdict(start, 100)})"
    lines.append(start_line)
    lines.append(f"  ending mouse move to window gone {gone_ms:.1f} ms  (target <= one frame + "
                 f"20 ms = {frame_ms + 20:.1f} ms: {verdict(gone_ms, frame_ms + 20)})")
    lines.append(f"  ending mouse move to exit {exit_ms:.1f} ms")
    baseline_path = f"{work}/runs-baseline-{size}.txt"
    if os.path.exists(baseline_path):
        _, base_fps, base_exit, _, base_gone = run_medians(baseline_path)
        lines.append(f"  the baseline saver, in turn with ours: {base_fps:.0f} frames/s, window gone "
                     f"{base_gone:.1f} ms (ours {gone_ms / base_gone:.2f}x), exit {base_exit:.1f} ms "
                     f"(ours {exit_ms / base_exit:.2f}x)")
    lines.append(f"  peak memory {peak / MIB:.1f} MiB; 24-bit buffer + one 32-bit image "
                 f"{pictures / MIB:.1f} MiB; ratio to 1.2x that + 16 MiB "
                 f"({memory_target / MIB:.1f} MiB): {peak / memory_target:.2f}: "
                 f"{verdict(peak / memory_target, 1.0)}")
    return lines


def main():
    work, label, repetitions, runs = sys.argv[1:5]
    print(f"Vitrascope benchmarks: {label}; medians of {repetitions} repetitions "
          "interleaved at random")
    for size in sys.argv[5:]:
        print()
        print("\n".join(size_section(work, size, runs)))


if __name__ == "__main__":
    main()
