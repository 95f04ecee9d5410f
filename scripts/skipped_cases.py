#!/usr/bin/env python3
"""Lists the test cases that skipped, from the reports the test programs wrote.

    python3 scripts/skipped_cases.py [--since FILE] REPORTS

REPORTS is a build's test-reports/ folder: one folder a CTest test, holding
the reports its program wrote (cmake/ZorTesting.cmake, zor_test_command):
GoogleTest's XML report or Qt Test's XML log, cases.xml, or one a run where
the test runs its program several times (tests/support/on_screens.sh:
named by screen and window manager, 1366x768-openbox.xml).  With --since,
only the reports written since FILE was are read: those of one CTest run
(scripts/ctest_skips.sh).

Prints, for every case that skipped, its test, the run where the test runs
its program more than once, the case (with its data row) and the reason the
case gave.  A report cut short (a program that crashed or was stopped) gives
the cases it holds.  Always exits 0 when it could read the folder: the
listing informs, the tests' statuses decide.
"""

import argparse
import os
import re
import sys
import xml.etree.ElementTree as ET


def read_events(path):
    """The elements of an XML file as they open and close, as far as it
    parses: a Qt Test log is written case by case and may end half-way."""
    parser = ET.XMLPullParser(events=("start", "end"))
    with open(path, "rb") as f:
        parser.feed(f.read())
    try:
        parser.close()
    except ET.ParseError:
        pass
    try:
        yield from parser.read_events()
    except ET.ParseError:
        return


def text_of(element, tag):
    child = element.find(tag)
    return (child.text or "") if child is not None else ""


def qt_skips(events):
    """Qt Test's XML log: <Message type="skip"> (an <Incident> in later Qt)
    inside <TestFunction>, inside <TestCase> of the test class's name."""
    test_class = function = "?"
    for event, element in events:
        if event == "start":
            if element.tag == "TestCase":
                test_class = element.get("name", "?")
            elif element.tag == "TestFunction":
                function = element.get("name", "?")
        elif element.tag in ("Message", "Incident") and element.get("type") == "skip":
            case = "%s::%s(%s)" % (test_class, function, text_of(element, "DataTag"))
            yield case, text_of(element, "Description")


# GoogleTest puts the skip's file:line on the first line of its message.
GTEST_PLACE = re.compile(r"^[^\n]*:\d+\n")


def gtest_skips(events):
    """GoogleTest's XML report: <testcase result="skipped"><skipped message=...>."""
    for event, element in events:
        if event != "end" or element.tag != "testcase" or element.get("result") != "skipped":
            continue
        # A parameterized case's name ends with its row's name or number.
        case = "%s.%s" % (element.get("classname", "?"), element.get("name", "?"))
        skipped = element.find("skipped")
        reason = skipped.get("message", "") if skipped is not None else ""
        yield case, GTEST_PLACE.sub("", reason, count=1)


def report_skips(path):
    """The skipped cases of one report, whichever kind of program wrote it."""
    with open(path, "rb") as f:
        head = f.read(4096)
    if re.search(rb"<testsuites\b", head):
        return list(gtest_skips(read_events(path)))
    if re.search(rb"<TestCase\b", head):
        return list(qt_skips(read_events(path)))
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--since", help="read only reports written since this file was")
    parser.add_argument("reports", help="a build's test-reports/ folder")
    args = parser.parse_args()

    since = os.stat(args.since).st_mtime_ns if args.since else None
    try:
        tests = sorted(os.listdir(args.reports))
    except OSError as e:
        print("skipped_cases: %s: %s" % (args.reports, e.strerror), file=sys.stderr)
        return 1

    # (test, case, reason) -> the runs it skipped in, in the order met.
    found = {}
    for test in tests:
        folder = os.path.join(args.reports, test)
        if test.startswith(".") or not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if not name.endswith(".xml") or not os.path.isfile(path):
                continue
            if since is not None and os.stat(path).st_mtime_ns < since:
                continue
            run = name[: -len(".xml")]
            try:
                skips = report_skips(path)
            except OSError as e:
                print("skipped_cases: %s: %s" % (path, e.strerror), file=sys.stderr)
                continue
            for case, reason in skips:
                runs = found.setdefault((test, case, reason.strip()), [])
                # A program run once a test reports as cases.xml; the runs of
                # one on several screens are named by screen and manager.
                if run != "cases" and run not in runs:
                    runs.append(run)

    if not found:
        print("Skipped cases: none.")
        return 0
    programs = len({test for test, _, _ in found})
    print("Skipped cases: %d in %d test%s (test, case, reason):" % (len(found), programs, "" if programs == 1 else "s"))
    for (test, case, reason), runs in found.items():
        where = " on %s" % ", ".join(runs) if runs else ""
        print("  %s%s: %s" % (test, where, case))
        lines = reason.splitlines() or ["(no reason given)"]
        for line in lines:
            print("      %s" % line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
