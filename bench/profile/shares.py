#!/usr/bin/env python3
"""Shares of processor time of one migration run, by thread and by kind of work.

Reads `perf script -F tid,ip,sym` output (samples with call stacks) on stdin
and puts each sample into the first kind whose marks one of its frames
carries: writing rows, converting bodies, reading old tables, lookups on the
target, report and checks, the steps' own logic; samples without a frame of
the program (engine or kernel stacks too deep to unwind) stay "engine and
kernel". The thread with the most samples is the run's own thread.

    shares.py HZ < script.txt
"""
import collections
import sys

KINDS = [
    ("writing rows (client library and engine)",
     ["ApplyUpdates", "StatementBatch", "LinkUpdates::Flush", "TRQDBProvider::Commit", "ExecuteImmediate",
      "Statement::Execute", "WriteBlob", "TRQDBIBOQuery::ExecSQL", "InWriteTransaction"]),
    ("converting bodies (RTF, HTML, plain text)",
     ["Tr2h", "html_text", "HtmlToPlainText", "RtfToHtml", "ConvertRtfBody", "ConvertMailBody"]),
    ("reading old tables (blocks, blobs, indexes)", ["nv::paradox::"]),
    ("lookups and queries on the target",
     ["SqlDataSet::Open", "ExecuteSingleRow", "FetchNext", "CustomerAddresses", "LookupLfdnr", "ResolveFolder",
      "MailFolderRoots", "CountTargetTables", "CountRows"]),
    ("report, checks, start-up", ["RunReporter", "Preflight", "TargetCheck", "Intact", "OpenWizardSession", "_dl_"]),
    ("the steps' own logic (fields, values, addresses, logs)", ["nv::"]),
]
OTHER = "engine and kernel, not attributed"


def samples(lines):
    current = None
    for line in lines:
        if not line.strip():
            if current:
                yield current
            current = None
        elif not line.startswith("\t"):
            current = (line.split()[0], [])
        elif current is not None:
            parts = line.strip().split(" ", 1)
            current[1].append(parts[-1])
    if current:
        yield current


def main():
    hz = float(sys.argv[1])
    all_samples = list(samples(sys.stdin))
    if not all_samples:
        sys.exit("shares.py: no samples")
    threads = collections.Counter(tid for tid, _ in all_samples)
    run_thread = threads.most_common(1)[0][0]
    by_thread = {"the run's thread": collections.Counter(), "other threads": collections.Counter()}
    for tid, stack in all_samples:
        kind = next((name for name, marks in KINDS if any(m in frame for frame in stack for m in marks)), OTHER)
        by_thread["the run's thread" if tid == run_thread else "other threads"][kind] += 1
    total = len(all_samples)
    print(f"{total / hz:.2f} s of processor time in {len(threads)} threads ({total} samples at {hz:g} Hz)")
    for name, kinds in by_thread.items():
        n = sum(kinds.values())
        print(f"  {name}: {n / hz:.2f} s, {100 * n / total:.0f} %")
        for kind, count in kinds.most_common():
            print(f"    {100 * count / total:5.1f} %  {count / hz:5.2f} s  {kind}")


if __name__ == "__main__":
    main()
