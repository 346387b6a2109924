#pragma once

#include <QtGlobal>

// The numbers of the system parameters that GetSysPara reads, named after their captions in
// sys_comm_para (parameter k reads row k up to 14 and row k - 1 after it: 14 and 15 share one
// row).
namespace SysPara {
inline constexpr qint16 LibraryName = 1;
inline constexpr qint16 ReservationsOn = 3;
inline constexpr qint16 OverdueFinesOn = 4;
inline constexpr qint16 DailyFine = 5;
inline constexpr qint16 CardValidYears = 6;
inline constexpr qint16 PrintLoanSlip = 7;
inline constexpr qint16 ReservationKeepDays = 8;
inline constexpr qint16 MaxRenewals = 9;
inline constexpr qint16 ReminderDays = 10;
inline constexpr qint16 SelfServiceOn = 11;
inline constexpr qint16 Deposit = 12;
inline constexpr qint16 DefaultLoanLocation = 14; // the first item of row 14
inline constexpr qint16 SecondLoanLocation = 15;  // its second item
inline constexpr qint16 SlipHeading = 21;         // "_" stands for a blank
inline constexpr qint16 CardNumberPrefix = 23;
inline constexpr qint16 UniversalCardOn = 24;
inline constexpr qint16 WirelessPurchase = 25; // the row before the centre address
inline constexpr qint16 CentreAddress = 26;
inline constexpr qint16 CardId = 27;
inline constexpr qint16 LocalId = 28;
inline constexpr qint16 CardReaderType = 29;
inline constexpr qint16 LendWhenDown = 30;
inline constexpr qint16 Last = 30;
} // namespace SysPara
