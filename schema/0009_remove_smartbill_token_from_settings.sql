-- SmartBill tokens belong in the OS credential store only; drop any copy
-- that was kept in the settings table. Users who had one enter it again.
DELETE FROM settings WHERE key LIKE 'smartbill_token_%';
