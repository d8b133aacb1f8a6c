"""The application's database at VYN_DB. The stand-in keeps only a count of its
starts, enough to show that the path the launcher passes is the one in use."""

import datetime
import sqlite3
import sys


def record_start(path):
    """Creates the database when missing, notes this start and returns the
    number of starts so far; None when there is no usable database."""
    if not path:
        print("VYN_DB is not set; running without a database", file=sys.stderr)
        return None
    try:
        with sqlite3.connect(path) as db:
            db.execute("CREATE TABLE IF NOT EXISTS starts ("
                       "id INTEGER PRIMARY KEY, started_at TEXT NOT NULL)")
            db.execute("INSERT INTO starts (started_at) VALUES (?)",
                       (datetime.datetime.now().isoformat(timespec="seconds"),))
            (count,) = db.execute("SELECT COUNT(*) FROM starts").fetchone()
        db.close()
        return count
    except sqlite3.Error as error:
        print(f"database {path}: {error}", file=sys.stderr)
        return None
