#!/usr/bin/env python3
"""Writes data/boxoffice2013.dat, Corvella's sample data set.

Each film's approximate total US gross is spread over the weeks after its release with a simple
decaying run (every week earns a fixed share of the week before), day by day; only the days of
2013 are kept and summed by calendar month. The monthly split is a model for illustration, not
reported figures.
"""
import datetime
import pathlib

# (film, US release date, approximate total US gross in dollars)
FILMS = [
    ("The Hunger Games: Catching Fire", "2013-11-22", 424.7e6),
    ("Iron Man 3", "2013-05-03", 409.0e6),
    ("Frozen", "2013-11-27", 400.7e6),
    ("Despicable Me 2", "2013-07-03", 368.1e6),
    ("Man of Steel", "2013-06-14", 291.0e6),
    ("Gravity", "2013-10-04", 274.1e6),
    ("Monsters University", "2013-06-21", 268.5e6),
    ("The Hobbit: The Desolation of Smaug", "2013-12-13", 258.4e6),
    ("Fast & Furious 6", "2013-05-24", 238.7e6),
    ("Oz the Great and Powerful", "2013-03-08", 234.9e6),
    ("Star Trek Into Darkness", "2013-05-16", 228.8e6),
    ("Thor: The Dark World", "2013-11-08", 206.4e6),
    ("World War Z", "2013-06-21", 202.4e6),
    ("The Croods", "2013-03-22", 187.2e6),
    ("The Heat", "2013-06-28", 159.6e6),
    ("We're the Millers", "2013-08-07", 150.4e6),
    ("American Hustle", "2013-12-13", 150.1e6),
    ("The Great Gatsby", "2013-05-10", 144.8e6),
    ("The Conjuring", "2013-07-19", 137.4e6),
    ("Identity Thief", "2013-02-08", 134.5e6),
    ("Grown Ups 2", "2013-07-12", 133.7e6),
    ("The Wolverine", "2013-07-26", 132.6e6),
    ("G.I. Joe: Retaliation", "2013-03-28", 122.5e6),
    ("Cloudy with a Chance of Meatballs 2", "2013-09-27", 119.8e6),
    ("Now You See Me", "2013-05-31", 117.7e6),
    ("Lee Daniels' The Butler", "2013-08-16", 116.6e6),
    ("Captain Phillips", "2013-10-11", 107.1e6),
    ("Pacific Rim", "2013-07-12", 101.8e6),
    ("Olympus Has Fallen", "2013-03-22", 98.9e6),
    ("42", "2013-04-12", 95.0e6),
    ("Oblivion", "2013-04-19", 89.1e6),
    ("Mama", "2013-01-18", 71.6e6),
    ("Safe Haven", "2013-02-14", 71.3e6),
    ("Django Unchained", "2012-12-25", 162.8e6),
    ("Les Misérables", "2012-12-25", 148.8e6),
    ("Zero Dark Thirty", "2013-01-11", 95.7e6),
]

WEEKS = 16  # length of a theatrical run
WEEKLY_DECAY = 0.6  # each week earns this share of the week before
YEAR = 2013


def monthly_takings(release, total):
    """Returns {month: dollars} of one film's run that falls within YEAR."""
    shares = [WEEKLY_DECAY**week for week in range(WEEKS)]
    scale = total / sum(shares)
    months = {}
    for week, share in enumerate(shares):
        per_day = share * scale / 7.0
        for weekday in range(7):
            day = release + datetime.timedelta(days=7 * week + weekday)
            if day.year == YEAR:
                months[day.month] = months.get(day.month, 0.0) + per_day
    return months


def main():
    rows = {month: [] for month in range(1, 13)}
    for film, date, total in FILMS:
        release = datetime.date.fromisoformat(date)
        for month, dollars in monthly_takings(release, total).items():
            amount = round(dollars)
            if amount > 0:
                rows[month].append(f'"{film},{amount}"')

    lines = ["#CORVELLA"] + [";".join(rows[month]) for month in range(1, 13)]
    target = pathlib.Path(__file__).resolve().parent.parent / "data" / "boxoffice2013.dat"
    target.write_text("\n".join(lines) + "\n", encoding="utf-8")
    print(f"wrote {target}")


if __name__ == "__main__":
    main()
