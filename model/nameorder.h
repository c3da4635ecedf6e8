#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <algorithm>
#include <numeric>
#include <string_view>
#include <type_traits>
#include <vector>

// The code units of a name, which compare as QString's operator< compares names.
inline std::u16string_view unitsOf(const QString &name)
{
    return std::u16string_view(QStringView(name).utf16(), std::size_t(name.size()));
}

// Up to this many ascending runs of names are merged rather than sorted.
constexpr std::size_t maxRuns = 8;

// The numbers 0 to count - 1 in ascending order of their names: nameOf(i) is a string view whose
// code units compare as unsigned numbers, ASCII bytes or the UTF-16 of a QString.
template<typename NameOf>
std::vector<int> orderByName(int count, NameOf nameOf)
{
    using Name = decltype(nameOf(0));
    using Unit = std::make_unsigned_t<typename Name::value_type>;
    std::vector<int> order(std::size_t(count), 0);
    std::iota(order.begin(), order.end(), 0);
    if (count == 0)
        return order;
    // Past the prefix that all names share, their next bytes settle most comparisons without
    // reaching the names themselves, which lie all over memory.
    const Name first = nameOf(0);
    std::size_t shared = first.size();
    for (int i = 1; i < count; ++i) {
        const Name name = nameOf(i);
        const std::size_t common = std::min(shared, name.size());
        shared = std::size_t(
                std::mismatch(first.begin(), first.begin() + common, name.begin()).first
                - first.begin());
    }
    // Sixteen bytes of names past that prefix, as two words that compare as the units do.
    struct Sortable
    {
        quint64 high;
        quint64 low;
        int number;
    };
    constexpr std::size_t unitsPerWord = 8 / sizeof(Unit);
    std::vector<Sortable> sortable;
    sortable.reserve(order.size());
    for (int i = 0; i < count; ++i) {
        const Name rest = nameOf(i).substr(shared);
        const auto word = [&rest](std::size_t from) {
            quint64 bits = 0;
            for (std::size_t k = from; k < from + unitsPerWord; ++k)
                bits = bits << (8 * sizeof(Unit)) | (k < rest.size() ? Unit(rest[k]) : 0U);
            return bits;
        };
        sortable.push_back(
                Sortable {word(0), rest.size() > unitsPerWord ? word(unitsPerWord) : 0, i});
    }
    const auto less = [&nameOf](const Sortable &a, const Sortable &b) {
        if (a.high != b.high)
            return a.high < b.high;
        return a.low != b.low ? a.low < b.low : nameOf(a.number) < nameOf(b.number);
    };
    // Names often come in a few ascending runs, as a table names a series the first time point
    // lacks at the next: these are merged, anything else sorted.
    std::vector<std::size_t> runs {0};
    for (std::size_t i = 1; i < sortable.size() && runs.size() <= maxRuns; ++i) {
        if (less(sortable[i], sortable[i - 1]))
            runs.push_back(i);
    }
    if (runs.size() > maxRuns) {
        std::sort(sortable.begin(), sortable.end(), less);
    } else {
        runs.push_back(sortable.size());
        for (std::size_t k = 2; k < runs.size(); ++k)
            std::inplace_merge(sortable.begin(), sortable.begin() + long(runs[k - 1]),
                               sortable.begin() + long(runs[k]), less);
    }
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = sortable[i].number;
    return order;
}
