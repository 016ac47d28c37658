#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace varnek::fuzz {

// Takes values off the front of a fuzz input. Past the end every value reads as zero and every
// run of bytes as empty, so a short input is still a valid one.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t left() const { return size_ - pos_; }
    bool empty() const { return pos_ >= size_; }

    std::uint8_t u8() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | (u8() << 8)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(u16()) | (static_cast<std::uint32_t>(u16()) << 16); }
    std::uint64_t u64() { return static_cast<std::uint64_t>(u32()) | (static_cast<std::uint64_t>(u32()) << 32); }
    bool flag() { return (u8() & 1) != 0; }
    // A value in [0, bound), bound at most 256.
    int below(int bound) { return bound <= 1 ? 0 : u8() % bound; }

    // Any double, NaN, infinities and denormals included.
    double rawDouble() {
        const std::uint64_t bits = u64();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // Mostly ordinary values, now and then the awkward ones.
    double number(double scale) {
        switch (u8() % 16) {
        case 0: return 0.0;
        case 1: return rawDouble();
        case 2: return -static_cast<double>(u16()) / 100.0;
        default: return static_cast<double>(u16()) * scale / 65535.0;
        }
    }

    std::span<const std::uint8_t> bytes(std::size_t count) {
        const std::size_t n = count < left() ? count : left();
        std::span<const std::uint8_t> out(data_ + pos_, n);
        pos_ += n;
        return out;
    }
    std::span<const std::uint8_t> rest() { return bytes(left()); }

    // A text of at most `maxChars` UTF-16 units, one length byte first: arbitrary units when the
    // length byte is odd (lone surrogates included), Latin-1 otherwise.
    QString text(int maxChars) {
        const int header = u8();
        const int length = (header >> 1) % (maxChars + 1);
        QString s;
        for (int i = 0; i < length && !empty(); ++i)
            s.append(QChar((header & 1) ? u16() : static_cast<char16_t>(u8())));
        return s;
    }

    // A value of the storage class a selector byte picks: null, any integer, any real, any text,
    // a blob; selectors 5 to 7 give `ordinary()`, whose bytes follow the selector.
    template <typename Ordinary>
    QVariant anyValue(Ordinary ordinary) {
        switch (u8() % 8) {
        case 0: return QVariant();
        case 1: return QVariant::fromValue<qlonglong>(static_cast<qlonglong>(u64()));
        case 2: return rawDouble();
        case 3: return text(24);
        case 4: return toByteArray(bytes(u8() % 16));
        default: return QVariant(ordinary());
        }
    }

private:
    static QByteArray toByteArray(std::span<const std::uint8_t> b) {
        return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

inline QByteArray toByteArray(std::span<const std::uint8_t> bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

}  // namespace varnek::fuzz
