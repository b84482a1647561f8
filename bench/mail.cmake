brevora_bench(mail mail)
